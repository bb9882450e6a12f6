// The lab order window: orders laboratory tests for the current patient.
// The user takes tests from a pick list (a numbered order screen the server
// lays out for one pick list), adds other orderable tests, sets the
// collection type, order date, priority, location, ordering provider and
// the sign or symptom, and saves; the server's confirmation carries the
// order number, and the order can then be printed as the server lays it
// out. Any number of orders can be placed while the window is open.
//
// A pick-list row reads "<k>." and blanks up to the tenth column, then the
// test's name; k, the test's place among the screen's "TEST" records, is
// what the order sends for it.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"

#include <array>
#include <cstdint>
#include <string>

namespace zorvane {

class frmOrderTests : public zor::Form {
public:
    frmOrderTests();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};

    zor::Frame Frame6{*this, "Frame6", " Order Date "};
    zor::DatePicker DTPickerCollDt{Frame6, "DTPickerCollDt"};
    zor::Frame Frame2{*this, "Frame2", " Collection Type "};
    zor::ControlArray<zor::OptionButton> rbType{"rbType"};
    zor::Frame Frame9{*this, "Frame9", " Ordering Provider "};
    zor::Label lblOrderingProvider{Frame9, "lblOrderingProvider"};
    zor::CommandButton cmdOrderingProvider{Frame9, "cmdOrderingProvider", "..."};
    zor::Frame Frame3{*this, "Frame3", " Order Priority "};
    zor::Label lblPriority{Frame3, "lblPriority"};
    zor::CommandButton cmdPriority{Frame3, "cmdPriority", "..."};
    zor::Frame Frame10{*this, "Frame10", "Pick List Type?"};
    zor::Label lblPickList{Frame10, "lblPickList"};
    zor::CommandButton cmdPickList{Frame10, "cmdPickList", "..."};
    zor::Frame Frame1{*this, "Frame1", "Choose from Pick List "};
    zor::ListView lvTests{Frame1, "lvTests"};
    zor::Frame Frame7{*this, "Frame7", " Pick List Orders"};
    zor::ListView lvChosenTests{Frame7, "lvChosenTests"};
    zor::Frame Frame5{*this, "Frame5", ""};
    zor::CommandButton cmdOtherOrders{Frame5, "cmdOtherOrders", "&Other Orders"};
    zor::ListView lvOtherOrders{Frame5, "lvOtherOrders"};
    zor::Frame Frame8{*this, "Frame8", " Locatio&n"};
    zor::Label lblLocation{Frame8, "lblLocation"};
    zor::CommandButton cmdLocation{Frame8, "cmdLocation", "..."};
    zor::Frame Frame4{*this, "Frame4", "Sign/Symptom"};
    zor::TextBox txtComments{Frame4, "txtComments"};
    zor::Label panOrder{*this, "panOrder"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    zor::CommandButton cmdPlaceOrder{*this, "cmdPlaceOrder", "&Save"};
    zor::CommandButton cmdClearCancel{*this, "cmdClearCancel", "Cl&ear"};
    zor::CommonDialog cdlprinter{*this, "cdlprinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The window's state (empty and 0 when it loads).
    std::string sOtherOrder;        // the other order the chooser gave last
    std::string sOtherOrderIEN;
    std::string sOtherOrderComment; // its order-comment requirement
    int16_t nCollectionType = 0;    // the Collection Type option chosen
    // The collection code each option sends, by option index.
    std::array<std::string, 4> aCollectionCodes;
    std::string sLocationName; // the location Save sent
    std::string sOrderNumber;  // the last order placed
    bool bTestsHit = false, bChosenHit = false, bOtherOrdersHit = false;
    bool bDragArmed = false;
    // The pick list's tests could not be read (the server not reached):
    // Save reads them first.
    bool bTestsUnread = false;

    // Moves the selected pick-list row into lvChosenTests (nListView not 0)
    // or back into lvTests (0), in number order.
    void AddOrder(int16_t nListView, const std::string &sOrder, const std::string &sSpecimen,
                  const std::string &sOrdCmtRqd);
    // The numbers of the chosen tests in list order, "," between.
    std::string GetOrders();
    // The other orders' test entries in list order, "," between.
    std::string GetOtherOrders();
    // Fills lvTests from the order screen reply in gsChartDataReply.
    void GetTestData();
    bool CheckOrderRequiredFields();
    // Save: places the order on the server.
    void PlaceOrder();
    // Fetches and prints the order sOrderNumber.
    void PrintLabOrder();

    // The test's number and name as a pick-list row text holds them.
    static int TestNumber(const std::string &rowText);
    static std::string TestName(const std::string &rowText);
    // The row text of test k.
    static std::string PickListRowText(int k, const std::string &name);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    // What the entry of an order placed holds on the server.
    struct PlacedOrder {
        std::string patient, date, sign, provider;
    };
    // Orders whose reply was lost and which could not be read back yet, and
    // the number of one a later Save found placed.
    UnsettledFilings unsettled_;
    std::string foundNumber_;
    // Whether the order file holds `order` among its entries numbered above
    // `last`; `number` receives its order number.
    static Landing OrderOnServer(const PlacedOrder &order, const std::string &last, std::string &number);
    // After the order was placed: its confirmation shown, its tests gone.
    void OrderPlaced(const std::string &confirmation);

    void MoveToChosen();
    void MoveBackToTests(bool byDrop);
    bool IsInOtherOrders(const std::string &rowText);
    bool IsNewOtherOrder();
    void ChooseOtherOrder();
    void ChoosePickList();
    void ChooseLocation();
    // Reads the pick list's tests; `sayUnread`: says when the server could
    // not be reached (else the caller does).
    void FetchOrderScreen(bool sayUnread = true);
    // Reads the user's pick list and its tests (bTestsUnread set when the
    // server could not be reached).
    void ReadPickList(bool sayUnread = true);
    void Clear();
    void Print();
    void ListPressed(zor::ListView &list, bool &hit, float x, float y);
    void DragMoved(zor::ListView &list, int button);
    void Dropped(zor::Control &target, zor::Control &source);
    void ScrollTestsToTop();
};

// Shows the window modally for the current patient (the chart's "Order
// Labs").
void ShowOrderTests();
// Sets the chart's hook for the window.
void ConnectOrderTests();

} // namespace zorvane
