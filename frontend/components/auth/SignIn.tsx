// The sign-in screen: the card with the form (or, after a reset mail, its confirmation) beside
// the illustration.
import { useState, type KeyboardEvent } from "react";
import { CheckCircleIcon } from "@heroicons/react/24/outline";
import { Icon } from "@chakra-ui/react";
import { Button, Flex, Image, Spacer, Text, Tooltip } from "@/components/base";
import { forceLight } from "@/components/theme/forceMode";
import { resetPassword, signIn } from "@/utils/auth/auth";
import { validEmail } from "@/utils/helpers";
import { AnimatedTiles } from "./AnimatedTiles";
import { Backdrop } from "./Backdrop";
import { TextField } from "@/components/form/TextField";
import { showAuthError, showResetError, showResetSent } from "./authToasts";

const fieldLook = { variant: "subtle", border: "1px solid rgba(0, 0, 0, 0.2)" } as const;

export function SignIn() {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [resetRequired, setResetRequired] = useState(false);
  const emailValid = validEmail(email);

  const submit = () => {
    signIn(email.trim(), password).catch((error: unknown) => showAuthError(error));
  };

  const forgotPassword = () => {
    resetPassword(email.trim()).then(
      () => {
        setResetRequired(true);
        showResetSent();
      },
      (error: unknown) => showResetError(error),
    );
  };

  const onPasswordKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") submit();
  };

  return (
    <Backdrop justify="center" align="center" gap={14} width="100%">
      <Flex
        {...forceLight}
        direction="column"
        align="flex-start"
        justify="center"
        background="linear-gradient(167deg, rgba(255, 255, 255, 0.70) 2.36%, rgba(255, 255, 255, 0.60) 92.17%)"
        px={14}
        py={10}
        width="500px"
        maxWidth="100vw"
        height={{ base: "100vh", sm: "auto" }}
        borderRadius={{ base: 0, sm: "40px" }}
        border="1px solid #FFF"
        boxShadow="0px 7px 16px 0px rgba(0, 0, 0, 0.08)"
        data-testid="sign-in-card"
      >
        {resetRequired ? (
          <Flex direction="column" align="center" gap={2} width="100%" textAlign="center">
            <Icon as={CheckCircleIcon} width="48px" height="48px" />
            <Text textStyle={{ base: "h3", sm: "h2" }}>Email Sent</Text>
            <Text textStyle="bodySmall">Check your email and open the link we sent to continue.</Text>
          </Flex>
        ) : (
          <>
            <Image src="/common/tessarine-logo-dark.svg" alt="tessarine logo" height="30px" mb={14} />
            <Flex direction="column" gap={3} mb={8}>
              <Text textStyle="h1">Welcome!</Text>
              <Text fontSize="xl">Log in to your tessarine account.</Text>
            </Flex>
            <Flex direction="column" alignSelf="stretch" gap={4}>
              <TextField
                {...fieldLook}
                label="Email"
                placeholder="Enter email..."
                type="email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
              <TextField
                {...fieldLook}
                label="Password"
                placeholder="Enter password..."
                type="password"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
                onKeyDown={onPasswordKey}
              />
              <Flex align="center">
                <Button palette="primary" disabled={!emailValid || !password} onClick={submit}>
                  Log in
                </Button>
                <Spacer />
                <Tooltip
                  content={emailValid ? "" : "Enter a valid email"}
                  // An empty text draws no bubble.
                  contentProps={emailValid ? { display: "none" } : undefined}
                >
                  <span>
                    <Button variant="link" color="secondary.700" disabled={!emailValid} onClick={forgotPassword}>
                      Forgot Password?
                    </Button>
                  </span>
                </Tooltip>
              </Flex>
            </Flex>
          </>
        )}
      </Flex>
      <AnimatedTiles />
    </Backdrop>
  );
}
