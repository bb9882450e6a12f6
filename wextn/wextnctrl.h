// The terminal control WexTN: a window that shows a terminal screen, with
// its properties, its dispatch interface, its frame and scroll bar, its
// about box and property page. It owns the screen model and paints it.
#pragma once

#include "platform/forms/control.h"
#include "platform/forms/event.h"
#include "platform/forms/olecontrol.h"
#include "wextn/picture.h"
#include "wextn/screen.h"
#include "wextn/telnet.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class QRect;
class QScrollBar;
class QWidget;

namespace wextn {

// The control error of a put to a property that cannot be set.
constexpr long kCtlErrSetNotSupported = 383;

// Dispatch ids of the control's members.
enum WexTNDispid : long {
    DispidHost = 1,
    DispidPort = 2,
    DispidAutoSize = 3,
    DispidColumns = 4,
    DispidRows = 5,
    DispidLines = 6,
    DispidSelectedForecolor = 7,
    DispidSelectedBackcolor = 8,
    DispidBoldColor = 9,
    DispidRVBoldColor = 10,
    DispidIsTextSelected = 11,
    DispidScreenText = 12,
    DispidBufferText = 13,
    DispidSelectedText = 14,
    DispidLineCount = 15,
    DispidConnect = 16,
    DispidDisconnect = 17,
    DispidClearSelection = 18,
    DispidSendString = 19,
    DispidBackColor = -501,
    DispidFont = -512,
    DispidForeColor = -513,
    DispidAboutBox = -552,
};

class CWexTNCtrl : public zor::IOleControl, public zor::com::IDispatchable {
public:
    CWexTNCtrl();
    ~CWexTNCtrl() override;

    // Hosting.
    QWidget *CreateControlWindow(QWidget *parent) override;
    void SetClientSite(zor::ControlSite *site) override { site_ = site; }
    void InitNew() override;
    void LoadProperties(const zor::com::PropertyBag &bag) override;
    void SaveProperties(zor::com::PropertyBag &bag) override;
    void ShowPropertyPages() override;
    // Tab goes to the host, as a terminal's user expects.
    bool KeepsTab() const override { return true; }
    long Invoke(long dispid, zor::com::InvokeKind kind, std::vector<zor::com::Variant> &args,
                zor::com::Variant &result) override;

    // Properties. Puts that the control refuses are ignored.
    const std::string &Host() const { return host_; }
    void SetHost(const std::string &host);
    int16_t Port() const { return port_; }
    void SetPort(int16_t port);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int16_t Columns() const { return static_cast<int16_t>(screen_.Columns); }
    void SetColumns(int16_t columns);
    int16_t Rows() const { return static_cast<int16_t>(screen_.Rows); }
    void SetRows(int16_t rows);
    int16_t Lines() const { return static_cast<int16_t>(screen_.Lines); }
    void SetLines(int16_t lines);
    long SelectedForecolor() const { return selectedForecolor_; }
    void SetSelectedForecolor(long colour);
    long SelectedBackcolor() const { return selectedBackcolor_; }
    void SetSelectedBackcolor(long colour);
    long BoldColor() const { return boldColor_; }
    void SetBoldColor(long colour);
    long RVBoldColor() const { return rvBoldColor_; }
    void SetRVBoldColor(long colour);
    bool IsTextSelected() const;
    std::string ScreenText() const;
    std::string BufferText() const;
    std::string SelectedText() const;
    int16_t LineCount() const;
    long ForeColor() const { return foreColor_; }
    void SetForeColor(long colour);
    long BackColor() const { return backColor_; }
    void SetBackColor(long colour);
    const zor::FontSpec &Font() const { return font_; }
    void SetFont(const zor::FontSpec &font);

    void AboutBox();

    // The connection to the host.
    bool Connect();
    bool Disconnect();
    void SendString(const std::string &text);
    // Bytes for the host (keys, replies, SendString); dropped unless connected.
    void SendToHost(std::string_view bytes);
    void ClearSelection();
    TelnetConnection &Telnet() { return telnet_; }
    // How long Connect waits for the host to answer.
    int ConnectTimeoutMs = 5000;

    // The user's side: keys by key code (vbKey...), typed characters,
    // scroll codes, the mouse in pixels of the window, focus.
    void KeyDown(int keyCode, int repeat);
    void KeyChar(unsigned char code, int repeat);
    enum ScrollCode {
        LineUp,
        LineDown,
        PageUp,
        PageDown,
        ThumbTrack,
        ThumbPosition,
        Top,
        Bottom,
        EndScroll
    };
    void OnVScroll(ScrollCode code, int position);
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp();
    void FocusIn();
    void FocusOut();
    int ScrollPosition() const { return scrollPosition_; }

    // The selection: where the button went down, where it ends now (line 0: none).
    int SelAnchorColumn = 0;
    int SelAnchorLine = 0;
    int SelEndColumn = 0;
    int SelEndLine = 0;
    bool Selecting = false;

    // Events.
    zor::Event<> OnUnSelect;
    zor::Event<int16_t> OnSelect;

    // Set while the control is connected to a host.
    bool Connected = false;
    // The host closed the connection and no new one has been made since.
    bool SessionEnded() const { return ended_; }
    // Whether a put changed a saved property since the last save.
    bool Modified = false;

    // The parts, for the host window and for tests.
    Screen &Model() { return screen_; }
    TerminalPicture &Picture() { return picture_; }
    QWidget *Window() const;
    QScrollBar *ScrollBar() const;
    int ScrollBarWidth = 16;
    // The size the control wants for its columns and rows (pixels).
    int WantedWidth() const;
    int WantedHeight() const;
    bool UserMode() const { return !site_ || site_->UserMode(); }

    // The window's drawing (frame, scroll bar, screen picture).
    void OnDraw(QPainter &painter, const QRect &bounds);

private:
    // Scroll-back view and selection.
    void ShowView(int oldTop);
    void ScrollViewDown(int n);
    void ScrollViewUp(int n);
    void RedrawView();
    void RedrawLine(int line);
    void HighlightSelection();
    void TrimHighlight(int line);
    void UnselectText();
    struct SelectionSpan {
        int first, last, startColumn, endColumn;
    };
    SelectionSpan Span() const;
    int ViewTopOrScreen() const { return screen_.Viewing ? screen_.ViewTop : screen_.ScreenTop; }
    int ViewBottomOrScreen() const {
        return screen_.Viewing ? screen_.ViewBottom : screen_.ScreenBottom;
    }
    void SetScrollBar(int position);
    void MakeCaret();
    void HostClosed();
    void ResetScreen();

    void ExchangeProperties(zor::com::PropertyBag &bag, bool loading);
    void ApplyColours();
    void ApplyFont();
    void Redraw();

    std::string host_;
    int16_t port_ = 23;
    bool autoSize_ = true;
    long selectedForecolor_ = 0xFFFFFF;
    long selectedBackcolor_ = 0x000000;
    long boldColor_ = 0x000000;
    long rvBoldColor_ = 0xFFFFFF;
    long foreColorCopy_ = 0xFF0000;
    long backColorCopy_ = 0xFFFFFF;
    long foreColor_ = 0xFF0000;
    long backColor_ = 0xFFFFFF;
    zor::FontSpec font_;

    Screen screen_;
    TerminalPicture picture_{nullptr};
    QPointer<QWidget> window_;
    QPointer<QScrollBar> scrollBar_;
    zor::ControlSite *site_ = nullptr;
    TelnetConnection telnet_;
    int scrollPosition_ = 500;
    // The host closed the connection: the last screen stays, shown as ended
    // and without a caret, until the next Disconnect resets it or a Connect
    // opens a new session.
    bool ended_ = false;
};

} // namespace wextn
