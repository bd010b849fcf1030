// A read-only field: the label above, the text in a thin white frame.
import { Text } from "@/components/base";
import { InputContainer, type InputContainerProps } from "@/components/form/InputContainer";

export interface OfflineInputProps extends Omit<InputContainerProps, "label"> {
  label: string;
  text: string;
}

export function OfflineInput({ label, text, ...props }: OfflineInputProps) {
  return (
    <InputContainer label={label} {...props}>
      <Text textStyle="bodySmall" border="1px solid white" py="12px" px="20px" borderRadius="sm" truncate>
        {/* A non-breaking space keeps an empty field's height. */}
        {text || "\u00a0"}
      </Text>
    </InputContainer>
  );
}
