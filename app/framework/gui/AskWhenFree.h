#pragma once
// A window's question raised from a session notice or a timer: asked once the user is free
// (fw::DeferredQuestions: no modal box or menu open, no long operation, no command under way),
// one at a time, and only while `owner` still exists.

#include <functional>

class QObject;

namespace fw {

void AskWhenFree(QObject* owner, std::function<void()> ask);

// Whether the user is free now (fw::DeferredQuestions::Free, with the open boxes and menus
// looked at): what a timer checks before it starts anything that may end in a question or in a
// change of the project's ports and motors.
bool UserFree();

} // namespace fw
