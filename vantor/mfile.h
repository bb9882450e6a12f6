/*
 * MFile implements IMFile as a record set over one server file. Its state falls into groups: the
 * query settings (file, entry, limit, range, direction, screen, condition, cross-reference), the
 * list position with its end flags, the pending change mode with its targets, and the parsed field
 * definitions with values held in external and internal form. Private helpers split the work three
 * ways: sending requests to a bound IServer, parsing definition and list replies, and building and
 * sending filing requests for changes.
 */
#pragma once
// The record set class behind IMFile.

#include "vantor/imfile.h"
#include "vantor/recordtable.h"
#include "vantor/strmap_core.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Only named here: MFile handles IServer through pointers alone, so this header does not need its
// full type.
class IServer;

// Every public member overrides IMFile. Each returns a long status and hands its value back
// through a reference argument, so callers get results by out-parameter, not by return value.
class MFile : public IMFile {
public:
    MFile();

    long SetServer(zor::com::Object *pObj) override;
    long SetID(const std::string &pID) override;
    long get_File(std::string &pVal) override;
    long put_File(const std::string &newVal) override;
    long get_IEN(std::string &pVal) override;
    long put_IEN(const std::string &newVal) override;
    long get_Max(int32_t &pVal) override;
    long put_Max(int32_t newVal) override;
    long get_Start(std::string &pVal) override;
    long put_Start(const std::string &newVal) override;
    long get_Finish(std::string &pVal) override;
    long put_Finish(const std::string &newVal) override;
    long get_Direction(std::string &pVal) override;
    long put_Direction(const std::string &newVal) override;
    long get_Screen(std::string &pVal) override;
    long put_Screen(const std::string &newVal) override;
    long get_BOF(int16_t &pVal) override;
    long get_EOF(int16_t &pVal) override;
    long get_RecordCount(int32_t &pVal) override;
    long get_CurrentIndex(int32_t &pVal) override;
    long get_BookMark(int32_t &pVal) override;
    long put_BookMark(int32_t newVal) override;
    long get_IsMore(int16_t &pVal) override;
    long get_IsFileOpen(int16_t &pVal) override;
    long get_Field(const std::string &bstrFieldName, std::string &pVal) override;
    long put_Field(const std::string &bstrFieldName, const std::string &newVal) override;
    long get_XRef(std::string &pVal) override;
    long put_XRef(const std::string &newVal) override;
    long OpenFile(int16_t &bVal) override;
    long CloseFile(int16_t &bVal) override;
    long GetMore(int16_t &pbVal) override;
    long get_LastError(std::string &pVal) override;
    long get_Keys(const std::string &sFieldName, std::string &pVal) override;
    long get_ValueCount(const std::string &sFieldName, int32_t &pVal) override;
    long get_IENS(const std::string &sFieldName, std::string &pVal) override;
    long CreateFieldSet(const std::string &sFldName, int32_t &pVal) override;
    long get_FieldSetVal(int32_t nIndex, std::string &pVal) override;
    long get_FieldSetIENs(int32_t nIndex, std::string &pVal) override;
    long SeekValue(const std::string &sFldName, const std::string &sValue, int16_t &pRet) override;
    long MoveFirst() override;
    long MoveLast() override;
    long MoveNext() override;
    long MovePrevious() override;
    long AddNew() override;
    long CreateNew(const std::string &sCreateIEN) override;
    long Edit() override;
    long Delete() override;
    long DeleteNode(const std::string &sFldName, const std::string &sIENs) override;
    long Update() override;
    long CancelUpdate() override;
    long get_Condition(std::string &pVal) override;
    long put_Condition(const std::string &newVal) override;
    long get_FieldDef(const std::string &bstrFieldName, std::string &pVal) override;
    long get_FieldAttributes(int16_t &pVal) override;
    long put_FieldAttributes(int16_t newVal) override;
    long get_Value(const std::string &sFieldName, const std::string &sIENs,
                   std::string &pVal) override;
    long put_Value(const std::string &sFieldName, const std::string &sIENs,
                   const std::string &newVal) override;

private:
    // One value for each change-starting method of the same name, with None when no such change
    // has been started.
    enum class Mode { None, AddNew, CreateNew, Edit, Delete, DeleteNode };

    // One field definition, cut into the pieces the list parser matches on.
    struct Def {
        std::string name;
        std::string number; // "^"-piece 1 as stored
        std::string chain;  // "->"-pieces 1 and 2 of the number when chained
        std::string node;   // "^"-piece 3
        int piece = 0;      // position as a "^"-piece number, 0 when none
        int firstChar = 0;  // position as characters first..last, 0 when none
        int lastChar = 0;
        char kind = 0;      // first character of "^"-piece 5
        bool chainedMultiple = false;
        int extColumn = -1; // of the name in ext_.plain, set as a list is read
        int intColumn = -1; // in int_.plain
    };

    // The definitions read from one node (through one chain), by their
    // places in defCache_, in its order: an item looks at these alone.
    struct NodeDefs {
        std::string node, chain;
        // These are indexes into defCache_, not pointers. They mean the right definitions only
        // while defCache_ keeps the order it had when they were taken, so the two must be rebuilt
        // together.
        std::vector<size_t> defs;
    };

    // Values of one form (external or internal).
    struct ValueMaps {
        RecordTable plain;
        // These are OrderedMaps kept beside the RecordTable, so their values are reached by key
        // rather than by row and column.
        OrderedMap mult, multIen, multNode, wp, wpIen;
    };

    IServer *Bound() const;
    long long CallbackNumber() const;
    std::string Send(IServer *server, const std::string &request);
    bool IsConnected(IServer *server) const;
    void CloseStep();
    std::string FieldList() const;
    std::string DefinitionsRequest() const;
    bool DefinitionsAnswered(std::string_view all, int expected);
    bool ParseFieldDefinitions(const std::string &reply, int expected);
    void RebuildDefCache();
    const std::vector<size_t> *DefsOf(std::string_view node, std::string_view chain) const;
    bool ReadListHead(std::string_view all, int base, long long &n, int32_t &further);
    // Static: it reads only the reply text it is given, never the record set's state.
    static std::string_view RecordIen(std::string_view all, int k);
    bool ParseRecords(const std::string &reply, bool more);
    bool WalkAgain(IServer *server);
    void ParseItem(std::string_view item, int index, std::string_view ien);
    std::string ChainedEntry(OrderedMap &map, const Def &d, int index, std::string_view iens,
                             std::string_view ien, std::string_view chain);
    void ParseInternalItem(std::string_view item, int index, std::string_view ien);
    char KindOf(const std::string &name) const;
    std::string ValueRead(const std::string &name, const std::string &iens);
    std::string LineList(const std::string &fieldName, bool iens);
    bool HasForbidden(std::string_view text, bool allowLines) const;

    void AddFiling();
    void EditFiling();
    // The optional separates an empty answer from no answer at all. errorLead defaults to empty
    // when a caller gives none.
    std::optional<std::string> Filer(const std::string &args, const std::string &errorLead = {});
    void SendFiling(const std::string &items, bool add);
    std::string BuildItems(bool edit, const std::string &entry) const;
    void StoreResults(const std::string &results, bool add);
    void DeleteRecord();
    void DeleteNodes();
    void RemoveLines(char kind, const std::string &prefix);
    void RemoveCurrentRecord();
    void Renumber(OrderedMap &map);

    // Starts null: a freshly built record set has no server object.
    zor::com::Object *server_ = nullptr;
    std::string objectId_;

    std::string file_, ien_, xref_, start_, finish_, direction_, screen_, condition_;
    // Starts at 25 when no other limit is put.
    int32_t max_ = 25;
    bool fieldAttributes_ = false;

    bool open_ = false;
    int32_t recordCount_ = 0;
    int32_t current_ = 0;
    int32_t bookMark_ = 0;
    // bof_ and eof_ both start true while recordCount_ is 0, so an empty set sits at both ends at
    // once.
    bool bof_ = true;
    bool eof_ = true;
    int32_t moreCount_ = 0;
    std::string listRequest_;
    std::string lastError_;
    // Records the list replies have brought, the entry number of the last,
    // and the server connection the walk was made on.
    int32_t listed_ = 0;
    std::string lastListedIen_;
    // Held as a long long, the type CallbackNumber() returns, so the walk's connection is recorded
    // by number rather than by pointer.
    long long walkedOn_ = 0;

    Mode mode_ = Mode::None;
    std::string createIen_;
    std::string deleteNodeField_;
    std::string deleteNodeIens_;

    std::string fieldSetKind_;
    bool fieldSetExternal_ = false;
    bool fieldSetInternal_ = false;

    // Last field sought and the record of its last hit, per record set.
    std::string seekName_;
    int32_t seekPos_ = 0;

    OrderedMap fieldNames_;   // NAME -> field number
    OrderedMap fieldNumbers_; // field number -> NAME
    OrderedMap defs_;         // NAME -> definition record
    // A flat vector that nodeDefs_ refers into by position.
    std::vector<Def> defCache_;
    std::vector<NodeDefs> nodeDefs_;
    ValueMaps ext_;
    ValueMaps int_;
    OrderedMap pending_;
};

} // namespace vantor
