// The labelled text fields of the sign-in card.
import { Field, Input } from "@chakra-ui/react";
import { forwardRef, type ComponentProps } from "react";
import { Text } from "@/components/base";

export interface SignInFieldProps extends ComponentProps<typeof Input> {
  label: string;
}

export const SignInField = forwardRef<HTMLInputElement, SignInFieldProps>(function SignInField({ label, ...input }, ref) {
  return (
    <Field.Root width="100%">
      <Field.Label>
        <Text textStyle="bodySmall" opacity={0.7}>
          {label}
        </Text>
      </Field.Label>
      <Input ref={ref} borderRadius="sm" bg="transparent" {...input} />
    </Field.Root>
  );
});
