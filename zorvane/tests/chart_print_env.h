// What the chart report tests share, whichever world they run in: the
// printer recording pages without printing, a fixed clock and patient, the
// report font's measures, the runs of a recorded page, and PDF files read
// back as text.
#pragma once

#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <QString>

#include <string>
#include <vector>

namespace chart_print_env {

namespace printer = zor::printer;

class RecordedReports {
public:
    // Pages are recorded and "printed" without a printer; today is
    // 03/09/26 07:45 and the patient is DOE,JANE.
    void StartRecording() {
        printer::ClearFinishedDocuments();
        printer::Printer().SetSettings({});
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 9, 7, 45));
        using namespace zorvane;
        gsPatientName = "DOE,JANE";
        gsPatientSex = "F";
        gsPatientDOB = "04/05/61";
        gsPatientSSN = "000-12-3456";
        gsPatientChartNo = "10234";
        Measure("Courier New", 8);
    }
    void StopRecording() {
        printer::SetRenderHook(nullptr);
        printer::Printer().KillDoc();
        printer::Printer().SetSettings({});
    }
    // One line and one width of "X" in a report font, as the reports measure.
    void Measure(const std::string &font, double size) {
        auto &p = printer::Printer();
        p.SetFontName(font);
        p.SetFontSize(size);
        h = p.TextHeight("X");
        w = p.TextWidth("X");
    }

    static const printer::TextRun *Printed(const printer::Page &page, const std::string &text) {
        for (const printer::TextRun &run : page.texts)
            if (run.text == text) return &run;
        return nullptr;
    }
    // The runs on one y, by x, blanks and empty texts left out.
    static std::vector<const printer::TextRun *> RunsAt(const printer::Page &page, double y) {
        std::vector<const printer::TextRun *> out;
        for (const printer::TextRun &run : page.texts)
            if (run.y == y && run.text.find_first_not_of(' ') != std::string::npos)
                out.push_back(&run);
        return out;
    }
    // The whole part of ScaleHeight / TextHeight("X") - 3: the last line rows use.
    int LastLine(const printer::Document &doc) const {
        return int(doc.scaleHeight / h - 3);
    }

    static std::string PdfText(const std::string &path) {
        QProcess p;
        p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
        if (!p.waitForFinished(30000)) return {};
        return p.readAllStandardOutput().toStdString();
    }
    // Whether `parts` stand in `text` in this order.
    static ::testing::AssertionResult InOrder(const std::string &text,
                                              const std::vector<std::string> &parts) {
        size_t at = 0;
        for (const std::string &part : parts) {
            const size_t found = text.find(part, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "\"" << part << "\" missing in\n" << text;
            at = found + part.size();
        }
        return ::testing::AssertionSuccess();
    }

    double h = 0, w = 0;
};

} // namespace chart_print_env
