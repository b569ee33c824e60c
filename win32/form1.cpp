// form1.cpp: building Form1 from its layout on Win32 and wiring its events to the rules.
#include "form1.h"

#include <commctrl.h>

#include "messagebox.h"
#include "parts.h"
#include "pimbolo/dispatch.h"
#include "resources.h"
#include "wtext.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;

namespace win32 {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

bool Form1::registerClasses(HINSTANCE instance) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = windowProc;
    form.hInstance = instance;
    form.hIcon = loadIcon(lay::kForm1.icon, GetSystemMetrics(SM_CXICON));
    form.hIconSm = loadIcon(lay::kForm1.icon, GetSystemMetrics(SM_CXSMICON));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    return RegisterClassExW(&form) != 0 && Picture::registerClass(instance);
}

Form1::Form1(HINSTANCE instance, std::wstring applicationTitle)
    : dpi_(screenDpi()), title_(std::move(applicationTitle)) {
    RECT outer{0, 0, scaled(lay::kForm1.clientWidth), scaled(lay::kForm1.clientHeight)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    const HWND made = CreateWindowExW(0, kFormClass, widen(lay::kForm1.caption).c_str(), kFormStyle,
                                      lay::kForm1.outerLeft, lay::kForm1.outerTop, outer.right - outer.left,
                                      outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (made == nullptr) {
        creationError_ = GetLastError();
        hwnd_ = nullptr;
        return;
    }
    timer1_ = Timer1(hwnd_, lay::kTimer1.intervalMs);
    font_ = gameFont(scaled(lay::kForm1.fontPixels));
    createParts();
    placeOnScreen();
    rules_.FormCreate();
}

Form1::~Form1() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

int Form1::scaled(int pixels) const { return win32::scaled(pixels, dpi_); }

// Created in the table's order, so a later part lies above an earlier one; wired by role.
void Form1::createParts() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)), nullptr);
    for (const lay::Part& part : lay::kParts) {
        HWND child = nullptr;
        switch (part.role) {
        case lay::Role::Ball: {
            auto picture = std::make_unique<Picture>(hwnd_, part, dpi_);
            const auto handler = pimbolo::TForm1::imageClickHandler(part.ball);
            picture->onClick([this, handler] { dispatch([this, handler] { (rules_.*handler)(); }); });
            child = picture->handle();
            balls_[static_cast<std::size_t>(part.ball - 1)] = std::move(picture);
            tops_[static_cast<std::size_t>(part.ball - 1)] = part.place.top;
            break;
        }
        case lay::Role::FloorBar:
            image10_ = std::make_unique<Picture>(hwnd_, part, dpi_);
            child = image10_->handle();
            break;
        case lay::Role::CountLabel:
            label1_ = std::make_unique<Label>(hwnd_, part, dpi_, font_);
            child = label1_->handle();
            break;
        case lay::Role::InstructionsLabel:
            label2_ = std::make_unique<Label>(hwnd_, part, dpi_, font_);
            child = label2_->handle();
            break;
        case lay::Role::StartButton:
            button1_ = std::make_unique<PushButton>(hwnd_, part, dpi_, font_);
            child = button1_->handle();
            break;
        case lay::Role::EndButton:
            button2_ = std::make_unique<PushButton>(hwnd_, part, dpi_, font_);
            child = button2_->handle();
            break;
        }
        addHint(tooltip_, hwnd_, child, part.hint);
    }
}

// At the laid-out place where the window fits on the screen's work area, otherwise at the nearest
// place where it fits whole: on a small or strongly scaled screen the floor bar must not end up
// below the screen.
void Form1::placeOnScreen() {
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    const POINT at = nearestPlaceOn(workAreaAt(outer), {outer.left, outer.top}, size);
    if (at.x != outer.left || at.y != outer.top) {
        SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Form1::show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    giveFocus(focus_.focus());
}

void Form1::Button2Click() { DestroyWindow(hwnd_); }  // closing the window ends the program

// Keys go by the game's focus rules rather than the system's dialog keys: with Start disabled at the
// start of a game the focus is on the window itself, where Space and Enter press nothing and Tab
// reaches End.
bool Form1::translateKeys(MSG& msg) {
    if (msg.hwnd != hwnd_ && GetParent(msg.hwnd) != hwnd_) return false;
    const std::optional<KeyPress> press = gameKey(msg);
    if (!press) return false;
    if (press->repeat) return true;
    const pimbolo::KeyOutcome outcome = focus_.key(press->key);
    switch (outcome.action) {
    case pimbolo::KeyOutcome::Action::Nothing: break;
    case pimbolo::KeyOutcome::Action::MoveFocus:
        // Moving by keyboard shows the focus mark from now on, as the system's dialogs do.
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        giveFocus(outcome.target);
        break;
    case pimbolo::KeyOutcome::Action::Press: pressed(outcome.target); break;
    }
    return true;
}

void Form1::pressed(Focus button) {
    SendMessageW((button == Focus::Button1 ? button1_ : button2_)->handle(), BM_CLICK, 0, 0);
}

void Form1::giveFocus(Focus focus) {
    focus_.focusOn(focus);
    if (GetActiveWindow() != hwnd_) return;  // activation gives it, see WM_ACTIVATE
    switch (focus) {
    case Focus::Form: SetFocus(hwnd_); break;
    case Focus::Button1: SetFocus(button1_->handle()); break;
    case Focus::Button2: SetFocus(button2_->handle()); break;
    }
}

LRESULT CALLBACK Form1::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form == nullptr || form->button2_ == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return form->onMessage(msg, wParam, lParam);
}

LRESULT Form1::onMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        const auto from = reinterpret_cast<HWND>(lParam);
        const bool start = from == button1_->handle(), end = from == button2_->handle();
        if (HIWORD(wParam) == BN_SETFOCUS && (start || end)) focus_.focusOn(start ? Focus::Button1 : Focus::Button2);
        if (HIWORD(wParam) == BN_CLICKED && start) dispatch([this] { rules_.Button1Click(); });
        if (HIWORD(wParam) == BN_CLICKED && end) Button2Click();
        return 0;
    }
    case WM_TIMER:
        if (wParam == Timer1::kId && timer1_.isEnabled()) dispatch([this] { rules_.Timer1Timer(); });
        return 0;
    case WM_ACTIVATE:
        // A plain window does not keep its focus while another window is active; the game's rules
        // do, and give it back.
        if (LOWORD(wParam) != WA_INACTIVE) giveFocus(focus_.focus());
        return 0;
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DESTROY:
        KillTimer(hwnd_, Timer1::kId);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

template <typename Handler>
void Form1::dispatch(Handler&& handler) {
    if (const auto error = pimbolo::dispatch(*this, std::forward<Handler>(handler))) showBox(*error, MB_ICONERROR);
}

// The box takes the focus while it is open; afterwards the focus goes back where it was.
void Form1::showBox(std::string_view text, UINT icon) {
    focus_.boxOpening();
    showModalMessage(hwnd_, title_, text, icon);
    giveFocus(focus_.boxClosed());
}

int Form1::ballTop(int ball) const { return tops_[static_cast<std::size_t>(ball - 1)]; }

void Form1::setBallTop(int ball, int top) {
    const auto i = static_cast<std::size_t>(ball - 1);
    tops_[i] = top;
    balls_[i]->moveTo(scaled(top));
}

void Form1::setButton1Enabled(bool enabled) {
    EnableWindow(button1_->handle(), enabled ? TRUE : FALSE);
    giveFocus(focus_.setEnabled(Focus::Button1, enabled));
}

void Form1::enableButton2() {
    EnableWindow(button2_->handle(), TRUE);
    giveFocus(focus_.setEnabled(Focus::Button2, true));
}

void Form1::setTimer1Enabled(bool enabled) { timer1_.setEnabled(enabled); }
void Form1::setTimer1Interval(int milliseconds) { timer1_.setInterval(milliseconds); }
void Form1::setLabel1Text(std::string_view text) { label1_->setCaption(text); }
void Form1::setLabel2Text(std::string_view text) { label2_->setCaption(text); }
void Form1::hideLabel2() { label2_->hide(); }
void Form1::showMessage(std::string_view text) { showBox(text, 0); }

}  // namespace win32
