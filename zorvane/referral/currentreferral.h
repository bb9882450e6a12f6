// The current referral: the referral last fetched by the chart's
// GetReferralData, read by the referral form, the referral display and the
// letters; with the mode and key variables those windows share. It lasts
// for the run: nothing empties it when a window closes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvane {

// ---- the referral record ------------------------------------------------------
// (gsChosenProvider, gsChosenProviderIEN and gsPriority are the chooser's,
// in common/globals.h.)
extern std::string gsRefDateInitiated;
extern std::string gsRefType;
extern std::string gsRefFromFacilityIEN, gsRefFromFacility;
extern std::string gsRefVendorIEN, gsRefVendor;
extern std::string gsRefToFacilityIEN, gsRefToFacility;
extern std::string gsRefOtherProviderIEN, gsRefOtherProvider;
extern std::string gsRefPrimaryPayor;
extern std::string gsRefICDCategoryIEN, gsRefICDCategory;
extern std::string gsRefCPTCategoryIEN, gsRefCPTCategory;
extern std::string gsRefPatientType;
extern std::string gsRefToClinicIEN, gsRefToClinic;
extern std::string gsRefCreatedBy;
extern std::string gsRefDateCreated;
extern std::string gsRefSendMedInfo;
extern std::string gsRefExpBeginDOS, gsRefExpEndDOS;
extern std::string gsRefBeginDOS, gsRefEndDOS;
extern std::string gsRefEstLOS, gsRefLOS;
extern std::string gsRefVisits;
extern std::string gsRefPurpose;
extern std::string gsRefSchedulerNotes;
extern std::string gsRefScheduleWithin;
extern std::string gsRefDRGIEN, gsRefDRG;
extern std::string gsRefNumber;
extern std::string gsRefStatus;
extern std::string gsRefDateModified;

// ---- sections (arrays counted from 1: entry 0 is unused) ----------------------
// An array holds good only while its flag is true; a referral without the
// section clears the flag and leaves the entries of an earlier one.
extern bool gbRefHasServiceCategories;
extern std::vector<std::string> gaRefServiceCategories, gaRefServiceCategoryIENs;
extern bool gbRefHasDiagnoses;
extern std::vector<std::string> gaRefDxIEN, gaRefDxCode, gaRefDxText, gaRefDxNarrative,
    gaRefDxStatus;
extern bool gbRefHasProcedures;
extern std::vector<std::string> gaRefPxIEN, gaRefPxCode, gaRefPxText, gaRefPxNarrative,
    gaRefPxStatus;
extern bool gbRefHasComments;
extern std::vector<std::string> gaRefComments;

// ---- modes and keys -----------------------------------------------------------
// gnReferralMode itself is in common/globals.h (0 view, 2 add, 3 modify,
// 4 display).
extern int16_t gnRefDisplayMode;        // 11 "Display Referral"
extern std::string gsReferralIEN;       // the referral fetched and modified
extern std::string gsLetterReferralIEN; // the referral whose letter is printed
// The letter type chosen for it: 1 the state Medicaid referral form, 2 the
// standard referral letter.
extern int16_t gnRefLetterType;
// The division's referred-care parameters.
extern bool gbRefUseCategories;
extern int32_t gnRefServiceCategoryRule;

// Converts one "DATA" record (pieces by the grave accent) into the
// variables above, by gnReferralMode: in modes 2 and 4 empty values become
// 15 hyphens and dates "MMM DD, YYYY"; otherwise empty stays empty and
// dates are "mm/dd/yy". Clears the four section flags.
void FormatReferralData(const std::string &record);

// The most rows a section's count record may announce.
inline constexpr long kMaxSectionRows = 32767;

// Reads records 2 to count+1 of a reply of tagged records (pieces by the
// grave accent): "DATA" is handed to `data`; each count record ("SVCC",
// "DXC", "PXC", and "HXC" when `history`) above 0 sets its section's flag
// and sizes its arrays, and its rows ("SVCD", "DXS", "PXS", "HXS") fill
// them in turn. A row before its count record or beyond its count has no
// place and is dropped; other tags are passed over.
void ReadReferralSections(const std::string &reply, long count, bool history,
                          const std::function<void(const std::string &)> &data);

} // namespace zorvane
