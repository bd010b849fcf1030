// Hooks taken over from the UI library, under their library names.
export { useDisclosure, useUpdateEffect, type UseDisclosureProps, type UseDisclosureReturn } from "@chakra-ui/react";
