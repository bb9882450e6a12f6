// The referral letters: the letter request for the current referral, the
// page heading and conditions block they share, and the standard letter
// for contract professional services.
//
// The letter record is one text of grave-accent pieces built by the server
// ("ZOR GETREFLETTER"): patient, referred-to party, service, history lines
// (piece 34, joined by "~"), contact facility, coverage (35 Medicare "YES",
// 36 the state program's plan name, 37 private insurer) and the funding
// status (43).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zorvane {

// A letter that cannot be laid out on the printer's numbers.
struct LetterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Asks the server for the letter record of gsLetterReferralIEN and prints
// the letter of gnRefLetterType (1 the state Medicaid referral form, any
// other the standard letter). Shows why and prints nothing when the record
// cannot be had; a letter that cannot be finished is reported and leaves no
// print job open. True only when the whole letter was printed.
bool PrintReferralLetter();

// The request text for the current referral: patient, referral, "V" and
// the vendor, "I" and the facility, or two empty pieces.
std::string ReferralLetterRequest();

// The standard letter of one record, page set-up to the end of the
// document. Throws LetterError when a position or line number does not fit
// the printer's 16-bit numbers; the document is then left to the caller.
void PrintStandardReferralLetter(const std::string &record);
// The state Medicaid referral form of one record (type 1).
void PrintStateReferralForm(const std::string &record);

// The heading of the current page: the top line, the title centred on line
// 2 and a row of asterisks across the page on line 3.
void PrintLetterHeading(const std::string &title);
// The conditions to the contract provider by the funding status (piece
// 43), from the line after `line`, with page breaks; `line` is left after
// the last line printed.
void PrintLetterConditions(const std::string &record, int16_t &line, int16_t linesPerPage,
                           const std::string &title);

// A letter position or line number brought to a whole number, halves to the
// even one; it must fit 16 bits.
int16_t LetterWhole(double value);

// Letter piece n (from 1) of the record; empty past the last.
std::string LetterPiece(const std::string &record, int n);

} // namespace zorvane
