// The facility's greeting header and ordered visitor names, edited on the on-screen keyboard and
// written to the facility document by "Save".
import { useEffect, useRef, useState } from "react";
import isEqual from "lodash-es/isEqual";
import type { IFacility } from "@/types/common";
import { Box, Button, Flex, Icon, IconButton, type FlexProps } from "@/components/base";
import { CheckCircleIcon, XMarkIcon } from "@/components/icons";
import { DragList } from "@/components/form/DragList";
import { InputContainer } from "@/components/form/InputContainer";
import { updateDoc } from "@/utils/cloud";
import { useCurrentUser } from "@/utils/auth";
import { updateDefaultTrackingProperties } from "@/utils/analytics/userTracking";
import { useVeltranoConfig } from "@/src/components/providers/VeltranoConfigProvider";
import { TextFieldWithKeyboard } from "./TextFieldWithKeyboard";
import { Visitor } from "./Visitor";
import {
  addName, getSaveBody, hasEdits, onFacilityChange, onSaved, rebuild, removeName, setName,
  type DraftState, type VisitorDraft,
} from "./visitorDraft";

export interface VisitorSettingsProps extends FlexProps {
  /** Called with the edit state after every change of it. */
  onDirty?: (dirty: boolean) => void;
}

/** The draft follows the current facility; see `onFacilityChange` for when edits stay. */
function useDraftState(facility: IFacility | undefined) {
  const [state, setState] = useState<DraftState>(() => rebuild(facility));
  const seen = useRef(facility);
  const latest = useRef(facility);
  latest.current = facility;
  useEffect(() => {
    if (isEqual(seen.current, facility)) return;
    seen.current = facility;
    setState((current) => onFacilityChange(current, facility));
  }, [facility]);
  return { state, setState, latest };
}

export function VisitorSettings({ onDirty, ...props }: VisitorSettingsProps) {
  const { facility } = useVeltranoConfig();
  const user = useCurrentUser();
  const { state, setState, latest } = useDraftState(facility);
  const { draft } = state;
  const dirty = hasEdits(state);

  const [newName, setNewNameState] = useState("");
  const newNameRef = useRef(newName);
  const setNewName = (text: string) => {
    newNameRef.current = text;
    setNewNameState(text);
  };
  useEffect(() => {
    if (!facility) setNewName("");
  }, [facility]);

  const onDirtyRef = useRef(onDirty);
  onDirtyRef.current = onDirty;
  useEffect(() => onDirtyRef.current?.(dirty), [dirty]);

  const change = (update: (draft: VisitorDraft) => VisitorDraft) =>
    setState((current) => (current.draft ? { ...current, draft: update(current.draft) } : current));

  const add = () => {
    const text = newNameRef.current;
    change((current) => addName(current, text));
    setNewName("");
  };

  const save = async () => {
    if (!draft || !user) return;
    try {
      await updateDoc(user.id, "facilities", getSaveBody(draft));
      setState((current) => onSaved(current, draft, latest.current));
    } catch (error) {
      // Nothing on screen: the edits stay unsaved and "Save" can be pressed again.
      console.error("Could not save the visitor settings", error);
    }
  };

  return (
    <Flex direction="column" gap="24px" minH={0} {...props}>
      <Flex direction="column" gap="24px" flex={1} minH={0} overflowY="auto">
        <TextFieldWithKeyboard
          label="Header"
          value={draft?.companyName ?? ""}
          disabled={!draft}
          onChange={(text) => {
            change((current) => ({ ...current, companyName: text }));
            updateDefaultTrackingProperties({ companyName: text });
          }}
          rightElement={
            <IconButton
              size="sm"
              variant="ghost"
              aria-label="Clear header"
              icon={<XMarkIcon size="sm" />}
              disabled={!draft}
              onClick={() => change((current) => ({ ...current, companyName: "" }))}
            />
          }
        />
        <InputContainer label="Visitor Names">
          <DragList
            items={draft?.namesWithId ?? []}
            onChange={(rows) => change((current) => ({ ...current, namesWithId: rows }))}
            renderItem={(row, dragging) => (
              <Visitor
                name={row}
                dragging={dragging}
                onChange={(value) => change((current) => setName(current, row.id, value))}
                onRemove={() => change((current) => removeName(current, row.id))}
              />
            )}
          />
          <Flex gap="8px" justify="space-between" align="center">
            <Icon>add</Icon>
            <Box flex={1} minW={0}>
              <TextFieldWithKeyboard
                placeholder="Name"
                variant="flushed"
                value={newName}
                onChange={setNewName}
                disabled={!draft}
                onKeyboardClose={add}
                onKeyDown={(event) => {
                  if (event.key === "Enter") add();
                }}
              />
            </Box>
            <IconButton
              size="sm"
              variant="ghost"
              aria-label="Add name"
              icon={<Icon size="sm">check</Icon>}
              disabled={!draft || newName === ""}
              onClick={add}
            />
          </Flex>
        </InputContainer>
      </Flex>
      <Flex justify="flex-end" gap="8px">
        {dirty && (
          <Button variant="ghost" onClick={() => setState((current) => ({ ...current, draft: structuredClone(current.original) }))}>
            Cancel
          </Button>
        )}
        <Button variant="outline" leftIcon={<CheckCircleIcon />} disabled={!dirty || !user} onClick={() => void save()}>
          Save
        </Button>
      </Flex>
    </Flex>
  );
}
