// A save whose reply is lost while the server cannot be reached again, so
// that the window cannot read back whether its request was carried out.
//
//     ASSERT_TRUE(lostreply_env::LoseReplyAndServer(*env, "ZOR ORDER LABS", save));
//     ... the window's last message says "May have been saved:" ...
//     lostreply_env::Reconnect(*env, "CLIN1234", "CLIN!5678");
//     save();  // settles the earlier filing: nothing is filed twice
#pragma once

#include "testenv.h"

#include "platform/forms/msgbox.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"

#include <functional>
#include <string>

namespace lostreply_env {

// Cuts the connection after the server has run the save's request `name`
// and refuses every connection after it. Message boxes are answered with
// their default. False when the save sent no such request.
inline bool LoseReplyAndServer(zorvane::testenv::TestEnv &env, const std::string &name,
                               const std::function<void()> &save) {
    zor::robot::Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &r) { return r.DefaultAnswer; });
    varnix::Server &server = env.Server();
    // A call-back refused on purpose need not be waited for.
    zorvane::testenv::SetCallbackWait(300);
    server.dropRequestNamed(name, true);
    server.setRefuseCallback(true);
    save();
    const bool cut = !server.dropPending();
    server.dropRequestNamed("");
    return cut;
}

// Lets the server be reached again and signs on anew.
inline bool Reconnect(zorvane::testenv::TestEnv &env, const std::string &access = "CLIN1234",
                      const std::string &verify = "CLIN!5678") {
    env.Server().setRefuseCallback(false);
    return env.Connect(access, verify);
}

// The text of the last message box shown.
inline std::string LastMessage() {
    const auto &boxes = zor::robot::Robot::Get().MessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().Text;
}

} // namespace lostreply_env
