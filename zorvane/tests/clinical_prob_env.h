// The problem and note windows' tests: the problems tab's stand-in and
// fixture, with the diagnosis search wrapped too and diagnoses enough for
// several batches of a search.
#pragma once

#include "chart_problems_env.h"

#include "zorvane/clinical/frmAddNote.h"
#include "zorvane/clinical/frmAddProb.h"
#include "zorvane/clinical/frmAddProb1.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/pieces.h"

namespace probentry_env {

using namespace problems_env;

// The fixture's note 2 of problem 1, as the chart keeps it.
inline const std::string kNote2 = "NOTE^1^2^2^3260301^1^AUTHOR,ANN^BP AT GOAL^A^";

class ProbEntryTest : public ProblemsTest {
protected:
    void SetUp() override {
        ProblemsTest::SetUp();
        Wrap("ZOR GETDIAGNOSISLIST", varnix::DiagnosisListProcedure, "", false);
        // 65 knee diagnoses (entries 201 to 265, codes K01 to K65): the
        // search "KNEE" answers 30, 30 and 5; and two kept for one sex.
        auto &g = env->Server().globals();
        for (int i = 1; i <= 65; ++i) {
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            g.set("KEMRAICD", {std::to_string(200 + i), "0"}, "K" + n + "^^KNEE PROBLEM " + n);
        }
        g.set("KEMRAICD", {"301", "0"}, "W1^^WOMB CYST^^^^^^^F");
        g.set("KEMRAICD", {"302", "0"}, "W2^^WOMB PAIN");
        g.set("KEMRAICD", {"303", "0"}, "W3^^WOMB OF MEN^^^^^^^M");
        zorvane::gsPatientSex = "F";
        zorvane::gsUserName = "CLINICIAN,CASEY";
    }

    // Opens a window modally in add (0) or edit (1) mode and runs `inside`;
    // the window is closed afterwards unless it closed itself.
    template <class W>
    void InWindow(const std::string &name, void (*show)(), int mode,
                  const std::function<void(W &)> &inside) {
        zorvane::gnOptionMode = static_cast<int16_t>(mode);
        Robot::Get().OnModal(name, [&](zor::Form &f) {
            inside(dynamic_cast<W &>(f));
            if (f.IsLoaded()) f.Unload();
        });
        show();
    }
    void Coded(int mode, const std::function<void(zorvane::frmAddProb1 &)> &inside) {
        InWindow<zorvane::frmAddProb1>("frmAddProb1", zorvane::ShowAddProb1, mode, inside);
    }
    void Uncoded(int mode, const std::function<void(zorvane::frmAddProb &)> &inside) {
        InWindow<zorvane::frmAddProb>("frmAddProb", zorvane::ShowAddProb, mode, inside);
    }
    void Note(int mode, const std::function<void(zorvane::frmAddNote &)> &inside) {
        InWindow<zorvane::frmAddNote>("frmAddNote", zorvane::ShowAddNote, mode, inside);
    }

    // Row texts with their tags, "K01=1".
    static std::vector<std::string> RowsAndTags(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text() + "=" + list.ListItems()(i).Tag());
        return out;
    }
};

} // namespace probentry_env
