// The illustration beside the sign-in card: three pictures that fade in, two of them drifting.
import { motion } from "motion/react";
import { Box, Text } from "@/components/base";

const entrance = (delay: number) => ({
  initial: { opacity: 0, scale: 0.8 },
  animate: { opacity: 1, scale: 1 },
  transition: { delay },
});

const picture = { position: "absolute", pointerEvents: "auto" } as const;

export const TAGLINE = "Every visit, made personal.";

export function AnimatedTiles() {
  return (
    <Box width="700px" height="500px" overflow="hidden" display={{ base: "none", xl: "flex" }} flexDirection="column" justifyContent="flex-end">
      <Box position="relative" flex="1">
        <motion.img
          src="/common/login/login-base.svg"
          alt=""
          draggable={false}
          style={{ ...picture, bottom: 10, left: 80, width: 400, height: 320 }}
          {...entrance(0.3)}
          whileHover={{ scale: 1.1 }}
        />
        <motion.div
          style={{ ...picture, left: 40, width: 250, height: 133 }}
          initial={{ bottom: 280 }}
          animate={{ bottom: [280, 285, 285, 280] }}
          transition={{ duration: 2, ease: "easeInOut", times: [0, 0.4, 0.8, 1], repeat: Infinity, repeatDelay: 0 }}
        >
          <motion.img src="/common/login/login-1.svg" alt="" draggable={false} style={{ width: "100%", height: "100%" }} {...entrance(0.6)} />
        </motion.div>
        <motion.div
          style={{ ...picture, bottom: 70, width: 250, height: 335 }}
          initial={{ left: 400 }}
          animate={{ left: [400, 405, 405, 400] }}
          transition={{ duration: 1.5, ease: "easeInOut", times: [0, 0.4, 0.8, 1], repeat: Infinity, repeatDelay: 0.1 }}
        >
          <motion.img src="/common/login/login-2.svg" alt="" draggable={false} style={{ width: "100%", height: "100%" }} {...entrance(0.7)} />
        </motion.div>
      </Box>
      <motion.div initial={{ opacity: 0, scale: 0.8, y: -40 }} animate={{ opacity: 1, scale: 1, y: 0 }} transition={{ delay: 0.8 }}>
        <Text textStyle="h1" textAlign="center" whiteSpace="nowrap">
          {TAGLINE}
        </Text>
      </motion.div>
    </Box>
  );
}
