// The signed-in user's name with "Logout".
import { Box, Button, Flex, Text } from "@/components/base";
import { makeUserDisplayName, signOut } from "@/utils/auth";
import { useKnownUser } from "@/utils/auth/context";

/** The user's own document may never answer (a silent cloud): the account from the kept sign-in shows meanwhile. */
export function UserBox() {
  const user = useKnownUser();
  if (!user) return <Box h="40px" flexShrink={0} />;
  return (
    <Flex
      h="40px"
      flexShrink={0}
      border="1px solid rgba(255, 255, 255, 0.30)"
      borderRadius="sm"
      gap="8px"
      align="center"
      overflow="hidden"
    >
      <Text textStyle="bodyMedium" pl="12px">
        {makeUserDisplayName(user)}
      </Text>
      <Button
        variant="ghost"
        borderRadius={0}
        bg="rgba(255, 255, 255, 0.10)"
        h="100%"
        onClick={() => signOut().catch((error) => console.error("Could not sign out", error))}
      >
        Logout
      </Button>
    </Flex>
  );
}
