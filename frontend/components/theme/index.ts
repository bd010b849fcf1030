// Placeholder design system until the kit's tokens land.
import { createSystem, defaultConfig } from "@chakra-ui/react";

export const system = createSystem(defaultConfig);
