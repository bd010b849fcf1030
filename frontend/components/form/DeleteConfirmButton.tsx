// A delete button that asks for the label to be typed before it deletes.
import { Flex } from "@chakra-ui/react";
import { forwardRef, useRef, useState } from "react";
import { Dialog } from "../overlays/Dialog";
import { Button, Text, TrashIcon, type ButtonProps } from "../overlays/foundation";
import { TextField } from "./TextField";
import { getDeleteInstruction, getDeletePlaceholder, isDeleteConfirmed } from "./deleteConfirm";

export interface DeleteConfirmButtonProps extends ButtonProps {
  onDelete?: () => void;
  buttonLabel?: string;
  description?: string;
  onlyIcon?: boolean;
}

export const DeleteConfirmButton = forwardRef<HTMLButtonElement, DeleteConfirmButtonProps>(function DeleteConfirmButton(
  { onDelete, buttonLabel = "Delete", description, onlyIcon, variant = "ghost", onClick, ...rest },
  ref,
) {
  const [open, setOpen] = useState(false);
  const [hover, setHover] = useState(false);
  const [typed, setTyped] = useState("");
  const inputRef = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const confirmed = isDeleteConfirmed(typed, buttonLabel);
  const solid = variant === "solid";

  const close = () => {
    setTyped("");
    setOpen(false);
  };
  const confirm = () => {
    if (!confirmed) return;
    onDelete?.();
    close();
  };

  return (
    <>
      <Button
        ref={ref}
        size="sm"
        borderRadius="sm"
        variant={variant}
        color={solid ? "white" : "red.500"}
        bg={solid ? "red.500" : undefined}
        _hover={solid ? { bg: "red.600" } : undefined}
        leftIcon={<TrashIcon size="sm" type={hover ? "solid" : "outline"} color={solid ? "white" : "red.500"} />}
        onPointerEnter={() => setHover(true)}
        onPointerLeave={() => setHover(false)}
        onClick={(event) => {
          onClick?.(event);
          setOpen(true);
        }}
        {...rest}
      >
        {onlyIcon ? undefined : buttonLabel}
      </Button>
      <Dialog
        open={open}
        placement="center"
        title={`${buttonLabel}?`}
        initialFocusEl={() => inputRef.current}
        onOpenChange={(details) => {
          if (!details.open) close();
        }}
        contentProps={{ maxW: "sm" }}
        bodyProps={{ py: "0.25rem", px: "1.5rem" }}
        footer={
          <Button palette="danger" disabled={!confirmed} onClick={confirm}>
            {buttonLabel}
          </Button>
        }
      >
        <Flex direction="column" gap="0.75rem">
          <Text>{description ?? getDeleteInstruction(buttonLabel)}</Text>
          <TextField
            ref={inputRef}
            autoFocus
            value={typed}
            placeholder={getDeletePlaceholder(buttonLabel)}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") confirm();
            }}
          />
        </Flex>
      </Dialog>
    </>
  );
});
