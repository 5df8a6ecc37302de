// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted.h"

// Records beeps and message boxes instead of presenting them, updating the record before calling
// the test's hook.
void CountingBeeper::beep()
{
    ++count;
    if (onBeep)
        onBeep();
}

MessageAnswer ScriptedMessageBoxes::show(const MessageRequest &request)
{
    shown.append(request);
    if (whileOpen)
        whileOpen(request);
    // Checked after the hook, so an answer that whileOpen queues can still serve this very
    // request.
    if (!answers.empty()) {
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return request.buttons == MessageRequest::Buttons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList out;
    for (const MessageRequest &r : shown)
        out << r.text;
    return out;
}
