// Writes the fuzz targets' seed inputs from the demo clinic's real traffic:
// the stand-in runs in-process, the requests are the ones the program and
// the record set send, and each seed is a reply (or request) as it crossed
// the wire. Run by hand when the traffic changes:
//   build-fuzz/fuzz/capture_seeds fuzz/
// Long replies are cut to their first records: seeds stay small.
#include "fuzz/common/varnix_env.h"
#include "varnix/recordset/recordset.h"
#include "vantor/factories.h"
#include "vantor/scrambler.h"
#include "vantor/tests/recordset_support.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;
using namespace zorfuzz;

namespace {

// Root folder given on the command line; each seed is written to gRoot/TARGET/seeds/NAME.
fs::path gRoot;

// Creates the target's seeds folder if it is missing and replaces any earlier file of that name.
// The stream is binary, so NULs and the \x04 end byte are written unchanged.
void Write(const std::string &target, const std::string &name, const std::string &bytes) {
    const fs::path dir = gRoot / target / "seeds";
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

// The reply cut after `records` records (its count left as sent).
std::string FirstRecords(const std::string &reply, int records, size_t maxBytes = 3000) {
    // `at` ends just past the \x1e that closes the last record kept. Example: "a\x1eb\x1ec" with
    // records 2 gives at 4 and returns "a\x1eb\x1e". A reply with fewer separators is returned
    // whole. In both cases the result is capped at maxBytes.
    size_t at = 0;
    for (int i = 0; i < records; ++i) {
        const size_t next = reply.find('\x1e', at);
        if (next == std::string::npos) return reply.substr(0, maxBytes);
        at = next + 1;
    }
    return reply.substr(0, std::min(at, maxBytes));
}

// Two length bytes, low byte first, then the text. Example: a 300-byte text gets the bytes 44 and
// 1.
std::string Frame(const std::string &text) {
    return std::string{static_cast<char>(text.size() % 256), static_cast<char>(text.size() / 256)} + text;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: capture_seeds FUZZ-FOLDER\n";
        return 2;
    }
    gRoot = argv[1];
    varnix::Server &server = DemoServer();
    // Undone when main returns, so the verify-code change and the record-set requests leave the
    // demo store as it was.
    RolledBack tx(server);
    // `before` stays unsigned, so its requests are answered as they are before sign-on. `session`
    // is set up as signed on as user 2 in division 1.
    varnix::Session before(server);
    varnix::Session session(server);
    session.signedOn = true;
    session.duz = "2";
    session.duz2 = "1";
    // dispatch returns the text without its end byte, so ask appends \x04 to make each seed look
    // like the reply as it crossed the wire.
    auto ask = [&](varnix::Session &s, const std::string &request) {
        return server.dispatch(s, request, false) + '\x04';
    };

    // Sign-on: accepted, wrong pair, expired verify code, and the change.
    const std::string clin = "WEX AVLOGON^" + vantor::ScrambleCode("CLIN1234") + "^" +
                             vantor::ScrambleCode("CLIN!5678") + "^127.0.0.1^^";
    // The same accepted reply seeds both the sign-on target and the generic reply target.
    const std::string accepted = ask(before, clin);
    Write("vantor_signon", "accepted", accepted);
    Write("vantor_reply", "signon_accepted", accepted);
    Write("vantor_signon", "wrong_pair",
          ask(before, "WEX AVLOGON^" + vantor::ScrambleCode("CLIN1234") + "^" +
                          vantor::ScrambleCode("NOPE!0000") + "^127.0.0.1^^"));
    const std::string expired = "WEX AVLOGON^" + vantor::ScrambleCode("EXPIRE12") + "^" +
                                vantor::ScrambleCode("EXPIRE!34") + "^127.0.0.1^^";
    Write("vantor_signon", "must_change", ask(before, expired));
    Write("vantor_signon", "two_divisions",
          ask(before, "WEX AVLOGON^" + vantor::ScrambleCode("TWODIV12") + "^" +
                          vantor::ScrambleCode("TWODIV!34") + "^127.0.0.1^^"));
    Write("vantor_signon", "verify_change",
          ask(before, "WEX VERIFYCODE CHANGE^" + vantor::ScrambleCode("EXPIRE!34") + "^" +
                          vantor::ScrambleCode("NEWCODE!99") + "^" + vantor::ScrambleCode("NEWCODE!99")));

    // The first connection and a signed-on session's requests as frames.
    const std::string connect = "TCPconnect^127.0.0.1^40123^XX^";
    // The connect message is prefixed by a single length byte, then followed by framed requests.
    // The "#BYE#" frame makes the connect harness stop reading.
    std::string wire = std::string(1, static_cast<char>(connect.size())) + connect + Frame(clin) +
                       Frame("ZOR GETFACEDATA^1^") + Frame("ZOR GETPROBLEMS^1^^") + Frame("#BYE#");
    Write("varnix_connect", "signon_and_requests", wire);
    Write("varnix_connect", "connect_only", std::string(1, static_cast<char>(connect.size())) + connect);
    // Odd length: the session is signed on.
    std::string signedOn = std::string(1, static_cast<char>(connect.size())) + connect +
                           Frame("ZOR CHARTDATA^1^1^3^^") + Frame("ZOR GETREFERRALS^1^30^^") +
                           Frame("WEX GENLIST^200^^1^^5^^^.01^^^FUZZ1^");
    // The connect harness signs a session on only for odd-sized inputs. If the size is even, one
    // more byte is appended. A lone byte is too short to be a frame, so the harness reads no
    // further request.
    if (signedOn.size() % 2 == 0) signedOn += Frame("#BYE#").substr(0, 1);
    Write("varnix_connect", "signed_on_requests", signedOn);

    // Replies of the program's procedures.
    const std::string chart = ask(session, "ZOR CHARTDATA^1^1^3^^");
    // The cut removes the \x04 that ask added, so it is put back after cutting.
    Write("zorvane_chartdata", "chartdata_ada", FirstRecords(chart, 40) + '\x04');
    Write("zorvane_chartdata", "chartdata_adam", FirstRecords(ask(session, "ZOR CHARTDATA^2^2^^^"), 25) + '\x04');
    Write("vantor_reply", "chartdata", FirstRecords(chart, 12) + '\x04');
    // Face sheets for patients 1 to 3. Only patient 1's sheet also seeds the generic reply target.
    for (const char *patient : {"1", "2", "3"}) {
        const std::string face = ask(session, std::string("ZOR GETFACEDATA^") + patient + "^");
        Write("zorvane_facesheet", std::string("face_") + patient, face);
        if (std::string(patient) == "1") Write("vantor_reply", "facesheet", face);
    }
    // Names the seeds reply_1 to reply_8 in list order. The list includes an unknown procedure
    // name and a request with a trailing blank argument.
    int n = 0;
    for (const char *request :
         {"ZOR GETPROBLEMS^1^^", "ZOR GETREFERRALS^1^30^^", "ZOR GETALLERG^1", "ZOR GETHSDATA^1",
          "ZOR GET IMM HISTORY DATA^1", "ZOR GETRCSITEPARAM^1", "ZOR NO SUCH PROCEDURE^1",
          "ZOR GETREFERRALDATA^1^ "}) {
        Write("zorvane_callserver", "reply_" + std::to_string(++n), FirstRecords(ask(session, request), 20) + '\x04');
    }
    // The same problem request as reply_1, but sent on the session that is not signed on.
    Write("zorvane_callserver", "before_signon", ask(before, "ZOR GETPROBLEMS^1^^"));
    // The referral's DATA records, each behind a mode byte.
    for (const char *referral : {"1", "2"}) {
        const std::string reply = ask(session, std::string("ZOR GETREFERRALDATA^") + referral + "^ ");
        // Walks the reply record by record at each \x1e. The last record runs to the end of the
        // reply and so keeps the \x04.
        size_t at = 0;
        int mode = 0;
        while (at < reply.size()) {
            size_t next = reply.find('\x1e', at);
            if (next == std::string::npos) next = reply.size();
            const std::string record = reply.substr(at, next - at);
            // Prefix test: true only when the record starts with "DATA".
            if (record.rfind("DATA", 0) == 0) {
                // Each DATA record is written behind one byte: 0 for the referral's first DATA
                // record, 1 for the next, and so on.
                Write("zorvane_referral", std::string("referral_") + referral + "_" + std::to_string(mode),
                      std::string(1, static_cast<char>(mode)) + record);
                ++mode;
            }
            at = next + 1;
        }
    }

    // Record sets: the real MFile against the stand-in's record-set
    // requests; the requests and the replies become seeds.
    varnix::RecordSetSession walks;
    // Mirrors the signed-on session. hasKey grants every key, so key-screened parts of a request
    // are answered too.
    varnix::RecordSetContext ctx(server.globals(), server.dictionary());
    ctx.signedOn = true;
    ctx.duz = "2";
    ctx.duz2 = "1";
    ctx.hasKey = [](const std::string &) { return true; };
    ctx.session = &walks;
    // One record-set query: the file, field name/spec pairs, the screen, condition,
    // cross-reference and start values, and the page size passed to put_Max.
    struct Set {
        const char *name;
        std::string file;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string screen, condition, xref, start;
        int max = 5;
    };
    const std::vector<Set> sets = {
        {"persons", "200", {{"NAME", ".01"}, {"INITIALS", "1"}, {"TITLE", "8"}}, "", "", "B", "C", 4},
        {"persons_keys", "200", {{"NAME", ".01"}, {"Keys", "51!.01"}}, "",
         "51!.01 .PM. 1\"ZOR\".E OR 51!.01 .PM. 1\"DG SE\".E", "", "", 3},
        {"patients", "2", {{"NAME", ".01"}, {"SEX", ".02"}, {"DOB", ".03-I"}}, "", "", "B", "A", 6},
        {"patients_screen", "2", {{"NAME", ".01"}}, "'WEXV(WEXFILE,2)", "", "B", "", 3},
    };
    for (const Set &set : sets) {
        vantor::recordset_support::ScriptServer script;
        std::vector<std::string> replies;
        // Each request is answered by calling RecordSetRequest directly. The full reply goes back
        // to the record set, but only its first 3000 bytes are kept for the seed.
        script.script = [&](const std::string &request) {
            std::string reply = varnix::RecordSetRequest(ctx, request) + '\x04';
            replies.push_back(reply.substr(0, 3000));
            return reply;
        };
        std::shared_ptr<vantor::IMFile> rs = vantor::NewMFile(&script, "FUZZ1");
        rs->put_File(set.file);
        // The file followed by one "NAME=spec" line per field. This is the first part the
        // vantor_recordset harness reads.
        std::string setup = set.file;
        for (const auto &[name, spec] : set.fields) {
            rs->put_Field(name, spec);
            setup += "\n" + name + "=" + spec;
        }
        rs->put_Screen(set.screen);
        rs->put_Condition(set.condition);
        rs->put_XRef(set.xref);
        rs->put_Start(set.start);
        rs->put_Max(set.max);
        int16_t ok = 0;
        // Open, one further page, then close. Each step's requests and replies are collected by
        // the script. The ok flag is not inspected.
        rs->OpenFile(ok);
        rs->GetMore(ok);
        rs->CloseFile(ok);
        std::string seed = setup, lines;
        // Each reply is placed behind a NUL and cut at its \x04. The vantor_recordset harness
        // splits its input at NULs and adds the \x04 back to each part.
        for (const std::string &r : replies) seed += std::string(1, '\0') + r.substr(0, r.find('\x04'));
        // The record set's own requests, one per line, seed the server-side record-set target.
        for (const std::string &q : script.requests) lines += q + "\n";
        Write("vantor_recordset", set.name, seed);
        Write("varnix_recordset", set.name, lines);
        // A non-empty screen or condition also seeds the expression target.
        if (!set.screen.empty()) Write("varnix_expr", set.name, set.screen);
        if (!set.condition.empty()) Write("varnix_expr", std::string(set.name) + "_condition", set.condition);
    }
    std::cout << "seeds written under " << gRoot << "\n";
    return 0;
}
