// The sign-in screen and the logo loader as the signed-out page shows them.
import { Box } from "@/components/base";
import { LogoLoader } from "@/components/auth/LogoLoader";
import { SignIn } from "@/components/auth/SignIn";

export const title = "Sign-in screen and logo loader";

export default function AuthSignInSection() {
  return (
    <>
      <Box position="relative" height="100vh" overflow="hidden" data-testid="auth-signin">
        <SignIn />
      </Box>
      <Box position="relative" height="100vh" overflow="hidden" mt={4}>
        <LogoLoader />
      </Box>
    </>
  );
}
