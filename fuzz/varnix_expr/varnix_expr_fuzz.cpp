// Screens and conditions as the client writes them: parsed into a tree and
// evaluated, or refused; never run. Entry conditions and M patterns too.
#include "fuzz/common/fuzz_support.h"
#include "varnix/recordset/entrycondition.h"
#include "varnix/recordset/expr.h"

using namespace zorfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(View(data, size));
    std::string error;
    auto expr = varnix::Expr::Parse(text, &error);
    if (expr) {
        varnix::ExprEnv env;
        env.duz = "2";
        env.duz2 = "1";
        env.field = [&](const std::string &file, const std::string &field) {
            return file + "," + field;
        };
        env.data = [](const std::string &, const std::vector<std::string> &subs) {
            return subs.size() % 2 ? 1 : 10;
        };
        const std::string value = expr->evaluate(env);
        ZORFUZZ_CHECK(value.size() < (1u << 20));
        expr->test(env);
    } else {
        ZORFUZZ_CHECK(!error.empty());
    }
    varnix::EntryCondition::Parse(text);
    const size_t bar = text.find('|');
    if (bar != std::string::npos) {
        bool valid = false;
        varnix::MPatternMatch(text.substr(0, bar), text.substr(bar + 1), &valid);
    }
    varnix::MNumber(text);
    return 0;
}
