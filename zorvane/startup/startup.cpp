/*
 * Keeps the program's end code and wraps goServer reads so that each yields "" or false when no
 * server object exists. The start-up openers and the chart loader are function-local statics, made
 * on first use.
 */
#include "zorvane/startup/startup.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/globals.h"

#include <cctype>

namespace zorvane {

namespace {
int endCode = 0;
}

int EndCode() {
    return endCode;
}

void EndZorvane(int code) {
    // Stored before the connection closes and the program ends, so EndCode reports it.
    endCode = code;
    DisconnectServer();
    zor::Screen::SetMousePointer(0);
    zor::EndProgram(code);
}

std::string ServerUserName() {
    std::string v;
    if (auto s = goServer.Get()) s->get_UserName(v);
    return v;
}

std::string ServerFacility() {
    std::string v;
    if (auto s = goServer.Get()) s->get_Facility(v);
    return v;
}

std::string ServerDUZ() {
    std::string v;
    if (auto s = goServer.Get()) s->get_DUZ(v);
    return v;
}

bool ServerIsOpen() {
    if (!goServer.Exists()) return false;
    int16_t open = 0;
    goServer->get_IsOpen(open);
    return open != 0;
}

void DisconnectServer() {
    // Disconnect is sent only to a connection that reports itself open.
    if (!ServerIsOpen()) return;
    int16_t done = 0;
    goServer->Disconnect(done);
}

double LeadingNumber(const std::string &text) {
    return rt::Val(text);
}

std::string RegistryNumberText(long value) {
    // Non-negative values get a leading blank: 10 gives " 10", while -3 gives "-3".
    if (value < 0) return std::to_string(value);
    return " " + std::to_string(value);
}

StartupOpeners &Openers() {
    static StartupOpeners openers;
    return openers;
}

std::function<void()> &ChartDataLoader() {
    static std::function<void()> loader;
    return loader;
}

} // namespace zorvane
