#pragma once
// Record set ("Vantor.MFile.1"): the client's window on one file of the
// server database. Made only by CreateFileObject of the Server, which binds
// it with SetServer and names its server-side storage with SetID. The record
// set keeps the Server without a reference of its own: the Server must
// outlive it. CloseFile frees the server-side storage; releasing does not.
//
// Every member returns a status (zor::com::kOk, always) and hands its result
// back through its last argument; outcomes show in that result and in
// LastError, which empties when read. Flags are -1 (true) and 0 (false).
// Texts are 8-bit (Latin-1) bytes. Settings puts (File ... FieldAttributes,
// Field) are ignored while the record set is open. Field names are
// case-insensitive; "NAME-P" reads the internal form of field NAME.

#include "platform/com/com.h"

#include <cstdint>
#include <string>

namespace vantor {

class IMFile : public virtual zor::com::Object {
public:
    // Binding (called by CreateFileObject only). A null object is ignored;
    // the object must offer IServer for requests to be sent.
    virtual long SetServer(zor::com::Object *pObj) = 0;
    virtual long SetID(const std::string &pID) = 0;

    // Settings.
    virtual long get_File(std::string &pVal) = 0;
    virtual long put_File(const std::string &newVal) = 0;
    virtual long get_IEN(std::string &pVal) = 0;
    virtual long put_IEN(const std::string &newVal) = 0;
    virtual long get_Max(int32_t &pVal) = 0;
    virtual long put_Max(int32_t newVal) = 0; // ignored for 0 or less
    virtual long get_Start(std::string &pVal) = 0;
    virtual long put_Start(const std::string &newVal) = 0;
    virtual long get_Finish(std::string &pVal) = 0;
    virtual long put_Finish(const std::string &newVal) = 0;
    virtual long get_Direction(std::string &pVal) = 0;
    virtual long put_Direction(const std::string &newVal) = 0;
    virtual long get_Screen(std::string &pVal) = 0;
    virtual long put_Screen(const std::string &newVal) = 0;

    // Position.
    virtual long get_BOF(int16_t &pVal) = 0;
    virtual long get_EOF(int16_t &pVal) = 0;
    virtual long get_RecordCount(int32_t &pVal) = 0;
    virtual long get_CurrentIndex(int32_t &pVal) = 0;
    virtual long get_BookMark(int32_t &pVal) = 0;
    virtual long put_BookMark(int32_t newVal) = 0;
    virtual long get_IsMore(int16_t &pVal) = 0;
    virtual long get_IsFileOpen(int16_t &pVal) = 0;

    // Fields: a name of the caller's choosing and a field spec (".01",
    // "51!.01", "F<file>:<chain>:<path>"; a "-P" is cut off).
    virtual long get_Field(const std::string &bstrFieldName, std::string &pVal) = 0;
    virtual long put_Field(const std::string &bstrFieldName, const std::string &newVal) = 0;
    virtual long get_XRef(std::string &pVal) = 0;
    virtual long put_XRef(const std::string &newVal) = 0;

    // Server exchanges.
    virtual long OpenFile(int16_t &bVal) = 0;
    virtual long CloseFile(int16_t &bVal) = 0; // always true
    // The next batch of the walk. On a connection made since the last one
    // (the server keeps a walk's place per connection) the walk is read again
    // from its start, past the records held; when the server's list has
    // changed before them, GetMore fails and keeps the records.
    virtual long GetMore(int16_t &pbVal) = 0;
    virtual long get_LastError(std::string &pVal) = 0; // empties it

    // Values of the current record.
    virtual long get_Keys(const std::string &sFieldName, std::string &pVal) = 0;
    virtual long get_ValueCount(const std::string &sFieldName, int32_t &pVal) = 0;
    virtual long get_IENS(const std::string &sFieldName, std::string &pVal) = 0;
    virtual long CreateFieldSet(const std::string &sFldName, int32_t &pVal) = 0;
    virtual long get_FieldSetVal(int32_t nIndex, std::string &pVal) = 0;
    virtual long get_FieldSetIENs(int32_t nIndex, std::string &pVal) = 0;
    virtual long SeekValue(const std::string &sFldName, const std::string &sValue,
                           int16_t &pRet) = 0;

    // Navigation.
    virtual long MoveFirst() = 0;
    virtual long MoveLast() = 0;
    virtual long MoveNext() = 0;
    virtual long MovePrevious() = 0;

    // Filing: choose a mode, put values, then Update; LastError "" = success.
    virtual long AddNew() = 0;
    virtual long CreateNew(const std::string &sCreateIEN) = 0;
    virtual long Edit() = 0;
    virtual long Delete() = 0;
    virtual long DeleteNode(const std::string &sFldName, const std::string &sIENs) = 0;
    virtual long Update() = 0;
    virtual long CancelUpdate() = 0;

    virtual long get_Condition(std::string &pVal) = 0;
    virtual long put_Condition(const std::string &newVal) = 0;
    virtual long get_FieldDef(const std::string &bstrFieldName, std::string &pVal) = 0;
    virtual long get_FieldAttributes(int16_t &pVal) = 0;
    virtual long put_FieldAttributes(int16_t newVal) = 0;

    // The default member: a field's value in the current record. sIENs is an
    // entry-number string for multiples and word processing, a number n for
    // the n-th of a single field's repeated values (below 1: the whole).
    virtual long get_Value(const std::string &sFieldName, const std::string &sIENs,
                           std::string &pVal) = 0;
    virtual long put_Value(const std::string &sFieldName, const std::string &sIENs,
                           const std::string &newVal) = 0;
};

} // namespace vantor
