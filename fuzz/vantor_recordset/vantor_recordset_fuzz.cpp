// The record set reading arbitrary replies: the field definitions of
// "WEX GETDE", the record pages of "WEX GENLIST" and the filing results of
// "WEX FILER", then every value read back as the windows read them.
//
// Input: parts cut by NUL (a reply never holds one). Part 1: the file, then
// one field per line as "NAME=field". The further parts are the replies, in
// the order the record set asks.
#include "fuzz/common/fuzz_support.h"
#include "vantor/factories.h"
#include "vantor/tests/recordset_support.h"

using namespace zorfuzz;
using namespace vantor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parts = Split(View(data, size), '\0');
    recordset_support::ScriptServer server;
    for (size_t i = 1; i < parts.size(); ++i) server.replies.push_back(parts[i] + '\x04');
    std::shared_ptr<IMFile> rs = NewMFile(&server, "FUZZ1");

    const auto setup = Split(parts[0], '\n');
    rs->put_File(setup[0]);
    std::vector<std::string> names;
    for (size_t i = 1; i < setup.size() && i < 40; ++i) {
        const size_t eq = setup[i].find('=');
        if (eq == std::string::npos) continue;
        names.push_back(setup[i].substr(0, eq));
        rs->put_Field(names.back(), setup[i].substr(eq + 1));
    }
    int16_t ok = 0;
    rs->OpenFile(ok);
    std::string s;
    int32_t n = 0;
    int16_t flag = 0;
    rs->get_LastError(s);

    for (int page = 0; page < 4; ++page) {
        int32_t count = 0;
        rs->get_RecordCount(count);
        ZORFUZZ_CHECK(count >= 0);
        rs->MoveFirst();
        for (int32_t r = 0; r < count && r < 300; ++r) {
            int32_t at = 0;
            rs->get_CurrentIndex(at);
            ZORFUZZ_CHECK(at >= 0 && at <= count + 1);
            for (const std::string &name : names) {
                rs->get_Field(name, s);
                rs->get_Keys(name, s);
                rs->get_ValueCount(name, n);
                ZORFUZZ_CHECK(n >= 0);
                rs->get_IENS(name, s);
                for (const std::string &iens : Split(s, ';')) {
                    if (iens.empty()) continue;
                    rs->get_Value(name, iens, s);
                }
                rs->get_FieldDef(name, s);
            }
            rs->MoveNext();
        }
        rs->MoveLast();
        rs->MovePrevious();
        rs->get_BOF(flag);
        rs->get_EOF(flag);
        for (const std::string &name : names) {
            int32_t set = 0;
            rs->CreateFieldSet(name, set);
            ZORFUZZ_CHECK(set >= 0);
            for (int32_t i = 0; i <= set + 1 && i < 300; ++i) {
                rs->get_FieldSetVal(i, s);
                rs->get_FieldSetIENs(i, s);
            }
            rs->get_Field(name, s);
            rs->SeekValue(name, s, flag);
        }
        rs->get_IsMore(flag);
        if (flag == 0) break;
        rs->GetMore(flag);
    }

    // Filing: an edit, a new record and a deletion, each answered by the
    // next reply.
    if (!names.empty()) {
        rs->MoveFirst();
        rs->Edit();
        rs->put_Field(names[0], "FUZZ");
        rs->Update();
        rs->AddNew();
        for (const std::string &name : names) rs->put_Field(name, "1");
        rs->Update();
        rs->get_LastError(s);
        rs->MoveFirst();
        rs->Delete();
        rs->Update();
        rs->CreateNew("?+1");
        rs->put_Value(names[0], "+1,", "X");
        rs->Update();
    }
    rs->CloseFile(ok);
    return 0;
}
