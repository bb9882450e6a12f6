// The allergy tracking window against the stand-in: its load and the look-ups
// of the allergy package's files, Observed/Historical with the date dialog,
// the comment box's two layouts, the agent's type boxes, the adverse
// reaction's defaults, and the signs and symptoms lists.
#include "allergy_env.h"

#include "zorvane/common/pieces.h"
#include "zorvane/referral/frmDate.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_allergytrack_test_cases {

using namespace zorvane;
using namespace allergy_env;

const std::vector<std::string> kCommon = {"HIVES|2", "Hives|7",  "ITCHING|4",
                                          "NAUSEA|6", "RASH|1", "WHEEZING|5"};

void FixToday() { rt::SetFixedNow(*rt::CDate("03/15/2026 10:30")); }

// Presses on row `index` of the list, then double-clicks it.
void DoubleClickRow(zor::ListView &list, int index) {
    Robot::Get().ClickAt(list, 300, RowY(list, index));
    Robot::Get().DblClick(list);
}

void EnterOnRow(zor::ListView &list, int index) {
    Robot::Get().ChooseRow(list, index);
    Robot::Get().Type(list, "\r");
}

void DragRow(zor::ListView &from, int index, zor::Control *to) {
    Robot::Get().DragTo(from, 300, RowY(from, index), to, 300, 300);
}

TEST_F(AllergyTrackTest, LoadEmptiesThePendingAgentAndTheAdverseReaction) {
    SetPending("LATEX^2^GMRD(120.82,^GMR ALLERGIES^B^O");
    gsAdvEventDate = "Jan 1, 2026";
    gsAdvMDNotifiedDate = "Jan 2, 2026";
    gsAdvObserver = "SOMEONE";
    gsAdvObserverIEN = "9";
    gnAdvSeverity = 2;
    gsAdvHistory = "OLD";
    if (auto map = goPatientAllergies.Get()) map->put_Value("PENICILLIN", "1");
    InTrack([&](frmAllergyTrack &w) {
        EXPECT_EQ(Pending(), "");
        for (const std::string *v : {&gsAdvEventDate, &gsAdvMDNotifiedDate, &gsAdvObserver,
                                     &gsAdvObserverIEN, &gsAdvHistory})
            EXPECT_EQ(*v, "");
        EXPECT_EQ(gnAdvSeverity, 0);
        EXPECT_EQ(gsOtherReactionIEN, "3");
        EXPECT_EQ(gsOtherAllergyIEN, "1");
        EXPECT_EQ(w.Caption(), "Allergy Tracking - New Allergic Reaction");
        EXPECT_EQ(w.lblName.Caption(), "ALLERGIC,ALICE");
        EXPECT_EQ(w.lblFacility.Caption(), "NORTHSIDE CLINIC");
        // Ordered by character codes: capitals before lower case.
        EXPECT_EQ(Rows(w.lvSymptoms), kCommon);
        EXPECT_TRUE(Rows(w.lvReported).empty());
        EXPECT_TRUE(w.cmdOther.Enabled());
        EXPECT_FALSE(w.cmdClear.Enabled());
        EXPECT_TRUE(w.rbMechanism[2].Value());
        EXPECT_FALSE(w.rbObsHist[0].Value());
        EXPECT_FALSE(w.rbObsHist[1].Value());
        EXPECT_TRUE(w.txtObsDate.Locked());
        EXPECT_FALSE(w.cmdDate.Enabled());
        EXPECT_FALSE(w.cmdAdverse.Enabled());
        for (zor::CheckBox *box : {&w.ckFood, &w.ckDrug, &w.ckOther})
            EXPECT_FALSE(box->Enabled());
        // The entry number's column starts past the list's visible width.
        for (zor::ListView *list : {&w.lvSymptoms, &w.lvReported, &w.lvOther}) {
            ASSERT_EQ(list->ColumnHeaders().Count(), 2);
            EXPECT_EQ(list->ColumnHeaders()(1).Text(), "Sign/Symptom");
            EXPECT_EQ(list->ColumnHeaders()(1).Width(),
                      list == &w.lvOther ? w.lvSymptoms.Width() : list->Width());
            EXPECT_EQ(list->ColumnHeaders()(2).Text(), "IEN");
        }
    });
    // The patient's agents are left as they were.
    std::string kept;
    goPatientAllergies->get_Value("PENICILLIN", kept);
    EXPECT_EQ(kept, "1");
}

TEST_F(AllergyTrackTest, LookUpsThatFindNothing) {
    struct Case {
        const char *name;
        User user;
        std::string globals;
        std::vector<std::string> common;
        std::string reaction, allergy;
    };
    const std::string twoOthers =
        "^GMRD(120.83,30,0)=\"OTHER REACTION\"\n^GMRD(120.83,\"B\",\"OTHER REACTION\",30)=\"\"\n"
        "^GMRD(120.82,30,0)=\"OTHER ALLERGY/ADVERSE REACTION^O\"\n"
        "^GMRD(120.82,\"B\",\"OTHER ALLERGY/ADVERSE REACTION\",30)=\"\"\n";
    const Case cases[] = {
        {"a division without a site-parameter entry", kWeston, "", {}, "3", "1"},
        {"two entries of each other name", kClinician, twoOthers, kCommon, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.user, c.globals);
        InTrack([&](frmAllergyTrack &w) {
            EXPECT_EQ(Rows(w.lvSymptoms), c.common);
            EXPECT_EQ(gsOtherReactionIEN, c.reaction);
            EXPECT_EQ(gsOtherAllergyIEN, c.allergy);
            EXPECT_EQ(w.cmdOther.Enabled(), !c.reaction.empty());
        });
    }
}

TEST_F(AllergyTrackTest, ObservedAndHistorical) {
    FixToday();
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        r.Click(w.rbObsHist[1]);
        EXPECT_TRUE(w.cmdDate.Enabled());
        EXPECT_TRUE(w.cmdAdverse.Enabled());
        EXPECT_FALSE(w.txtObsDate.Locked());
        EXPECT_TRUE(w.txtObsDate.TabStop());
        EXPECT_EQ(w.txtObsDate.BackColor(), zor::vbWhite);
        EXPECT_EQ(w.lblObsDate.ForeColor(), zor::vbBlack);
        EXPECT_EQ(w.txtObsDate.Text(), "Mar 15, 2026");
        EXPECT_TRUE(w.txtObsDate.HasFocus());

        gsAdvEventDate = "Mar 15, 2026 10:00";
        gsAdvObserver = "CLINICIAN,CASEY";
        gsAdvObserverIEN = "2";
        gsAdvMDNotifiedDate = "Mar 15, 2026 11:00";
        gnAdvSeverity = 3;
        gsAdvHistory = "HISTORY";
        r.Click(w.rbObsHist[0]);
        EXPECT_FALSE(w.cmdDate.Enabled());
        EXPECT_FALSE(w.cmdAdverse.Enabled());
        EXPECT_TRUE(w.txtObsDate.Locked());
        EXPECT_FALSE(w.txtObsDate.TabStop());
        EXPECT_EQ(w.txtObsDate.Text(), "");
        EXPECT_EQ(w.txtObsDate.BackColor(), w.BackColor());
        EXPECT_EQ(w.lblObsDate.ForeColor(), zor::RGB(128, 128, 128));
        for (const std::string *v : {&gsAdvEventDate, &gsAdvMDNotifiedDate, &gsAdvObserver,
                                     &gsAdvObserverIEN, &gsAdvHistory})
            EXPECT_EQ(*v, "");
        EXPECT_EQ(gnAdvSeverity, 0);

        // Observed again starts from today.
        r.Click(w.rbObsHist[1]);
        EXPECT_EQ(w.txtObsDate.Text(), "Mar 15, 2026");
        // Typed letters show as capitals; the text is shaped on leaving.
        r.Retype(w.txtObsDate, "t-1");
        EXPECT_EQ(w.txtObsDate.Text(), "T-1");
        r.Type(w.txtObsDate, "\r");
        EXPECT_TRUE(w.txtComment.HasFocus());
        EXPECT_EQ(w.txtObsDate.Text(), "Mar 14, 2026");
    });
}

TEST_F(AllergyTrackTest, TheDateDialogStartsFromTheBoxAndWritesBackOnOK) {
    FixToday();
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        r.Click(w.rbObsHist[1]);
        const auto today = rt::Date().days;
        // The box's date seeds the dialog; OK writes the picked day back.
        r.Retype(w.txtObsDate, "03/10/2026");
        r.OnModal("frmDate", [&](zor::Form &f) {
            auto &d = static_cast<frmDate &>(f);
            EXPECT_EQ(int64_t(d.Calendar1.Value()), today - 5);
            // Two days back with the arrow.
            r.PressKey(d.Calendar1, zor::vbKeyLeft);
            r.PressKey(d.Calendar1, zor::vbKeyLeft);
            r.Click(d.cmdOK);
        });
        r.Click(w.cmdDate);
        EXPECT_EQ(w.txtObsDate.Text(), "03/08/2026");
        // A text that is no date: today in the dialog, and Cancel keeps it.
        r.Retype(w.txtObsDate, "NOT A DATE");
        r.OnModal("frmDate", [&](zor::Form &f) {
            auto &d = static_cast<frmDate &>(f);
            EXPECT_EQ(int64_t(d.Calendar1.Value()), today);
            r.Click(d.cmdCancel);
        });
        r.Click(w.cmdDate);
        EXPECT_EQ(w.txtObsDate.Text(), "NOT A DATE");
    });
}

TEST_F(AllergyTrackTest, TheCommentBoxEnlargedAndRestored) {
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        const int height = w.txtComment.Height();
        std::vector<zor::Frame *> hidden = {&w.frActions, &w.frMarked, &w.frTypes, &w.frReported};
        auto check = [&](bool enlarged) {
            EXPECT_EQ(w.cmdPlus.Caption(), enlarged ? "-" : "+");
            for (zor::Frame *f : hidden)
                EXPECT_EQ(f->Visible(), !enlarged) << f->Name();
            EXPECT_TRUE(w.frOther.Visible());
            EXPECT_TRUE(w.txtComment.HasFocus());
            EXPECT_EQ(w.txtComment.Height(), enlarged ? w.frReported.Top() + w.frReported.Height() -
                                                            w.txtComment.Top()
                                                      : height);
        };
        r.PressKey(w, 113);
        check(true);
        r.PressKey(w, 113, zor::vbShiftMask);
        check(false);
        r.Click(w.cmdPlus);
        check(true);
        r.Click(w.cmdPlus);
        check(false);
        // Letters typed in the comment show as capitals; Enter starts a line.
        r.Type(w.txtComment, "hives\rrash");
        EXPECT_EQ(w.txtComment.Lines(), (std::vector<std::string>{"HIVES", "RASH"}));
    });
}

TEST_F(AllergyTrackTest, TheAgentsTypeBoxesFromItsLetters) {
    std::string next;
    int lookUps = 0;
    AllergyOpeners().Agent = [&] {
        ++lookUps;
        EXPECT_EQ(gnAgentEntryMode, 1);
        if (!next.empty()) SetPending(next);
    };
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        auto boxes = [&] {
            return std::vector<int>{w.ckDrug.Value(), w.ckFood.Value(), w.ckOther.Value(),
                                    w.ckDrug.Enabled(), w.ckFood.Enabled(), w.ckOther.Enabled()};
        };
        struct Case {
            const char *record;
            std::vector<int> boxes; // drug, food, other; their Enabled
        };
        const Case cases[] = {
            {"MILK^12^ZORFOOD(^FOOD ALLERGEN^B^DF", {1, 1, 0, 0, 0, 0}},
            {"LATEX^2^GMRD(120.82,^GMR ALLERGIES^B^O", {0, 0, 1, 0, 0, 0}},
            {"ODDITY^5^GMRD(120.82,^GMR ALLERGIES^B^", {0, 0, 0, 0, 0, 0}},
            {"ODD LETTERS^6^GMRD(120.82,^GMR ALLERGIES^B^dfo", {0, 0, 0, 0, 0, 0}},
            // Typed by the user: the boxes open for the user to mark.
            {"MY CAT^1^GMRD(120.82,^GMR ALLERGIES^B^O", {0, 0, 0, 1, 1, 1}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.record);
            next = c.record;
            r.Click(w.cmdCausativeAgent);
            EXPECT_EQ(w.lblCausativeAgent.Caption(), GetPiece(c.record, "^", 1));
            EXPECT_EQ(boxes(), c.boxes);
        }
        // The same agent confirmed again, or the look-up cancelled, leaves
        // the label and the boxes as the user set them.
        r.Click(w.ckDrug);
        r.Click(w.cmdCausativeAgent);
        next.clear();
        r.Click(w.cmdCausativeAgent);
        EXPECT_EQ(w.lblCausativeAgent.Caption(), "MY CAT");
        EXPECT_EQ(boxes(), (std::vector<int>{1, 0, 0, 1, 1, 1}));
    });
    EXPECT_EQ(lookUps, 7);
    EXPECT_EQ(Pending(), "MY CAT^1^GMRD(120.82,^GMR ALLERGIES^B^O");
}

TEST_F(AllergyTrackTest, TheAdverseReactionStartsFromTheObservationAndTheUser) {
    FixToday();
    int lookUps = 0, entries = 0;
    AllergyOpeners().Agent = [&] {
        ++lookUps;
        SetPending("PENICILLINS^28^GMRD(120.82,^GMR ALLERGIES^B^D");
    };
    AllergyOpeners().AdvReact = [&] {
        ++entries;
        EXPECT_EQ(gbDialogOK, kFalse);
    };
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        r.Click(w.rbObsHist[1]);
        gbDialogOK = kTrue;
        // No agent yet: the message, then the look-up, and no entry window.
        r.ExpectMsgBox("Adverse Reaction Data Can't Be Entered With No Causative Agent !");
        r.Click(w.cmdAdverse);
        EXPECT_EQ(lookUps, 1);
        EXPECT_EQ(entries, 0);
        EXPECT_EQ(w.lblCausativeAgent.Caption(), "PENICILLINS");

        r.Click(w.cmdAdverse);
        EXPECT_EQ(entries, 1);
        EXPECT_EQ(gsAdvEventDate, "Mar 15, 2026");
        EXPECT_EQ(gsAdvObserver, "CLINICIAN,CASEY");
        EXPECT_EQ(gsAdvObserverIEN, "2");
        // A later entry starts from what the entry window left.
        gsAdvEventDate = "Mar 14, 2026 09:00";
        gsAdvObserver = "OBSERVER,OLIVE";
        gsAdvObserverIEN = "21";
        r.Click(w.cmdAdverse);
        EXPECT_EQ(gsAdvEventDate, "Mar 14, 2026 09:00");
        EXPECT_EQ(gsAdvObserver, "OBSERVER,OLIVE");

        // Historical empties it; with the date box cleared, the event date
        // handed on is empty.
        r.Click(w.rbObsHist[0]);
        r.Click(w.rbObsHist[1]);
        r.Retype(w.txtObsDate, "");
        r.Click(w.cmdAdverse);
        EXPECT_EQ(entries, 3);
        EXPECT_EQ(gsAdvEventDate, "");
        EXPECT_EQ(gsAdvObserver, "CLINICIAN,CASEY");
    });
}

// ---- the signs and symptoms lists -----------------------------------------

TEST_F(AllergyTrackTest, RowsMoveBothWaysInOrder) {
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        zor::ListView &common = w.lvSymptoms, &reported = w.lvReported;
        // By double click, Enter and drag and drop, each to its ordered place.
        DoubleClickRow(common, 5); // RASH
        EXPECT_TRUE(w.cmdClear.Enabled());
        EnterOnRow(common, 1); // HIVES
        DragRow(common, 3, &reported); // NAUSEA
        EXPECT_EQ(Rows(reported), (std::vector<std::string>{"HIVES|2", "NAUSEA|6", "RASH|1"}));
        EXPECT_EQ(Rows(common), (std::vector<std::string>{"Hives|7", "ITCHING|4", "WHEEZING|5"}));

        DoubleClickRow(reported, 3); // RASH
        DragRow(reported, 2, &common); // NAUSEA
        EXPECT_EQ(Rows(reported), (std::vector<std::string>{"HIVES|2"}));
        EXPECT_EQ(Rows(common),
                  (std::vector<std::string>{"Hives|7", "ITCHING|4", "NAUSEA|6", "RASH|1", "WHEEZING|5"}));
        // "Hives" is "HIVES" to the lists' search: it may not join the
        // reported list, by any road.
        DoubleClickRow(common, 1);
        EnterOnRow(common, 1);
        DragRow(common, 1, &reported);
        EXPECT_EQ(Rows(reported), (std::vector<std::string>{"HIVES|2"}));
        // Enter on the reported "HIVES" is refused as well; a double click
        // takes it back all the same.
        EnterOnRow(reported, 1);
        EXPECT_EQ(Rows(reported), (std::vector<std::string>{"HIVES|2"}));
        DoubleClickRow(reported, 1);
        EXPECT_TRUE(Rows(reported).empty());
        EXPECT_EQ(Rows(common), (std::vector<std::string>{"HIVES|2", "Hives|7", "ITCHING|4", "NAUSEA|6",
                                                          "RASH|1", "WHEEZING|5"}));
        EXPECT_FALSE(w.cmdClear.Enabled());

        // A drop on the list it came from or on no list, a press below the
        // last row and a double click below it move nothing.
        DragRow(common, 1, &common);
        DragRow(common, 1, nullptr);
        DoubleClickRow(common, 1);
        const float below = RowY(reported, 1) + 3 * reported.RowHeight();
        r.DragTo(reported, 300, below, &common, 300, 300);
        r.ClickAt(reported, 300, below);
        r.DblClick(reported);
        EXPECT_EQ(Rows(reported), (std::vector<std::string>{"HIVES|2"}));
        EXPECT_EQ(Rows(common).size(), 5u);
        EXPECT_EQ(zor::DraggedControl(), nullptr);
    });
}

TEST_F(AllergyTrackTest, ClearTakesEveryReportedRowBack) {
    InTrack([&](frmAllergyTrack &w) {
        for (int i = 0; i < 3; ++i)
            DoubleClickRow(w.lvSymptoms, 2);
        EXPECT_EQ(Rows(w.lvReported), (std::vector<std::string>{"Hives|7", "ITCHING|4", "NAUSEA|6"}));
        Robot::Get().Click(w.cmdClear);
        EXPECT_TRUE(Rows(w.lvReported).empty());
        EXPECT_EQ(Rows(w.lvSymptoms), kCommon);
        EXPECT_FALSE(w.cmdClear.Enabled());
    });
}

TEST_F(AllergyTrackTest, TheListsServeAUserWithoutKeys) {
    Start(kNoKeys);
    InTrack([&](frmAllergyTrack &w) {
        EXPECT_EQ(w.lvSymptoms.Tag(), "1");
        EXPECT_EQ(w.lvReported.Tag(), "2");
        for (zor::Control *c : {static_cast<zor::Control *>(&w.lvSymptoms), static_cast<zor::Control *>(&w.lvReported),
                                static_cast<zor::Control *>(&w.cmdOther)})
            EXPECT_TRUE(c->Enabled()) << c->Name();
        DragRow(w.lvSymptoms, 1, &w.lvReported);
        EXPECT_EQ(Rows(w.lvReported), (std::vector<std::string>{"HIVES|2"}));
    });
}

TEST_F(AllergyTrackTest, OtherSignsAndSymptoms) {
    InTrack([&](frmAllergyTrack &w) {
        auto &r = Robot::Get();
        auto names = [](zor::ListView &list) {
            std::vector<std::string> out;
            for (const std::string &row : Rows(list))
                out.push_back(row.substr(0, row.find('|')));
            return out;
        };
        r.Click(w.cmdOther);
        EXPECT_EQ(w.cmdOther.Caption(), "O&K");
        EXPECT_FALSE(w.lvSymptoms.Visible());
        EXPECT_TRUE(w.lvOther.Visible());
        EXPECT_TRUE(w.txtOther.Visible());
        EXPECT_EQ(w.lblOther.Caption(), "Enter Other Symptom:");
        EXPECT_EQ(w.lblOther.Top(), w.lvSymptoms.Top());
        EXPECT_EQ(w.lvOther.Top() + w.lvOther.Height(), w.lvSymptoms.Top() + w.lvSymptoms.Height());
        EXPECT_TRUE(w.txtOther.HasFocus());

        // "?" lists the whole index, in its order.
        r.Type(w.txtOther, "?\r");
        EXPECT_EQ(names(w.lvOther),
                  (std::vector<std::string>{"CHILLS", "DIZZINESS", "DIZZY SPELLS", "DROWSINESS", "DRY MOUTH",
                                            "EDEMA", "HIVES", "Hives", "ITCHING", "NAUSEA", "OTHER REACTION",
                                            "RASH", "WHEEZING"}));
        EXPECT_TRUE(w.lvOther.HasFocus());
        // A beginning lists its range; a second "?" ends the text.
        r.Retype(w.txtOther, "?diz?ZZZ\r");
        EXPECT_EQ(w.txtOther.Text(), "DIZ");
        EXPECT_EQ(Rows(w.lvOther), (std::vector<std::string>{"DIZZINESS|8", "DIZZY SPELLS|9"}));
        // Nothing found: the focus back in the box, the entry still open.
        r.Retype(w.txtOther, "?ZZ\r");
        EXPECT_TRUE(Rows(w.lvOther).empty());
        EXPECT_TRUE(w.txtOther.HasFocus());
        EXPECT_EQ(w.cmdOther.Caption(), "O&K");

        // A pick by double click reports it with its own entry number.
        r.Retype(w.txtOther, "?DR\r");
        r.ClickAt(w.lvOther, 300, RowY(w.lvOther, 2));
        r.DblClick(w.lvOther);
        EXPECT_EQ(Rows(w.lvReported), (std::vector<std::string>{"DRY MOUTH|10"}));
        EXPECT_EQ(w.cmdOther.Caption(), "Othe&r Signs/Symptoms");
        EXPECT_TRUE(w.lvSymptoms.Visible());
        EXPECT_FALSE(w.lvOther.Visible());
        EXPECT_FALSE(w.txtOther.Visible());
        EXPECT_EQ(w.txtOther.Text(), "");
        EXPECT_TRUE(w.cmdClear.Enabled());

        struct Case {
            const char *typed;
            std::vector<std::string> reported;
        };
        const Case cases[] = {
            // A common one moves its own row across.
            {"  rash \r", {"DRY MOUTH|10", "RASH|1"}},
            // One the file holds by that name, one it does not.
            {"edema\r", {"DRY MOUTH|10", "EDEMA|12", "RASH|1"}},
            {"SNEEZING\r", {"DRY MOUTH|10", "EDEMA|12", "RASH|1", "SNEEZING|3"}},
            // "^" and control characters are refused as typed.
            {"Blue^ Toes\x01\r", {"BLUE TOES|3", "DRY MOUTH|10", "EDEMA|12", "RASH|1", "SNEEZING|3"}},
            // Nothing typed: the entry closes and nothing is reported.
            {"\r", {"BLUE TOES|3", "DRY MOUTH|10", "EDEMA|12", "RASH|1", "SNEEZING|3"}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            r.Click(w.cmdOther);
            r.Type(w.txtOther, c.typed);
            EXPECT_EQ(Rows(w.lvReported), c.reported);
            EXPECT_EQ(w.cmdOther.Caption(), "Othe&r Signs/Symptoms");
        }
        EXPECT_EQ(names(w.lvSymptoms), (std::vector<std::string>{"HIVES", "Hives", "ITCHING", "NAUSEA", "WHEEZING"}));

        // A name already reported is refused and the entry stays open.
        r.Click(w.cmdOther);
        r.ExpectMsgBox("EDEMA Is Already A Reported Symptom!");
        r.Type(w.txtOther, "EDEMA\r");
        EXPECT_EQ(w.cmdOther.Caption(), "O&K");
        EXPECT_TRUE(w.txtOther.HasFocus());
        EXPECT_EQ(Rows(w.lvReported).size(), 5u);
        // Enter on a listed row takes it.
        r.Retype(w.txtOther, "?CH\r");
        EnterOnRow(w.lvOther, 1);
        EXPECT_EQ(Rows(w.lvReported).front(), "BLUE TOES|3");
        EXPECT_EQ(Rows(w.lvReported)[1], "CHILLS|13");
    });
}

} // namespace pharmacy_allergytrack_test_cases
