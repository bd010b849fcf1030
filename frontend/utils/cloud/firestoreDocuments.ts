// Documents through the hosted document database's own client, handed out as plain JSON.
import {
  addDoc, collection as collectionRef, deleteDoc, doc, getDoc, onSnapshot, updateDoc,
  type Firestore,
} from "firebase/firestore";
import type { DocumentsBinding } from "./bindingTypes";
import { toPlainFields } from "./firestoreValues";

export function createFirestoreDocuments(db: Firestore): DocumentsBinding {
  return {
    async get(collection, id) {
      const snapshot = await getDoc(doc(db, collection, id));
      return snapshot.exists() ? { id: snapshot.id, data: toPlainFields(snapshot.data()) } : null;
    },
    async update(collection, id, fields) {
      await updateDoc(doc(db, collection, id), fields);
    },
    async create(collection, fields) {
      return (await addDoc(collectionRef(db, collection), fields)).id;
    },
    async remove(collection, id) {
      await deleteDoc(doc(db, collection, id));
    },
    listen(collection, id, onNext, onError) {
      return onSnapshot(
        doc(db, collection, id),
        (snapshot) => onNext(snapshot.exists() ? { id: snapshot.id, data: toPlainFields(snapshot.data()) } : null),
        onError,
      );
    },
  };
}
