// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundthemebell.h"

#include <version.h>

#include <QLibrary>
#include <QString>
#include <canberra.h>

namespace {

// libcanberra, opened with the first bell rather than with the program: most
// sessions never need it (the window system has a bell of its own), and
// loading it and the sound libraries it brings would slow every start.
struct Canberra
{
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;

    bool usable() const { return create && destroy && changeProps && play; }
};

const Canberra &canberra()
{
    static const Canberra library = [] {
        Canberra found;
        // Kept loaded to the end: its threads may still run at exit.
        QLibrary lib(QStringLiteral("canberra"), 0);
        lib.setLoadHints(QLibrary::PreventUnloadHint);
        if (!lib.load())
            return found;
        found.create = reinterpret_cast<decltype(&ca_context_create)>(lib.resolve("ca_context_create"));
        found.destroy = reinterpret_cast<decltype(&ca_context_destroy)>(lib.resolve("ca_context_destroy"));
        found.changeProps =
            reinterpret_cast<decltype(&ca_context_change_props)>(lib.resolve("ca_context_change_props"));
        found.play = reinterpret_cast<decltype(&ca_context_play)>(lib.resolve("ca_context_play"));
        return found;
    }();
    return library;
}

} // namespace

void SoundThemeBell::ContextDeleter::operator()(ca_context *context) const
{
    canberra().destroy(context);
}

SoundThemeBell::SoundThemeBell()
{
    const Canberra &ca = canberra();
    ca_context *context = nullptr;
    if (ca.usable() && ca.create(&context) == CA_SUCCESS) {
        m_context.reset(context);
        // The sound server shows these for the program's sounds.
        ca.changeProps(context, CA_PROP_APPLICATION_NAME, vorandel::AppTitle, CA_PROP_APPLICATION_ID, "vorandel",
                       CA_PROP_APPLICATION_ICON_NAME, "vorandel", nullptr);
    }
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("bell"));
}

SoundThemeBell::~SoundThemeBell()
{
    m_worker.waitForDone();
}

void SoundThemeBell::ring()
{
    if (!m_context || m_waiting.exchange(true))
        return;
    m_worker.start([this] {
        m_waiting = false;
        // The first bell connects to the sound server; the context is
        // libcanberra's, safe to use from this thread.
        canberra().play(m_context.get(), 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Bip", nullptr);
    });
}

void SoundThemeBell::waitForDone()
{
    m_worker.waitForDone();
}
