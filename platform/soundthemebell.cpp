#include "soundthemebell.h"

#include <version.h>

#include <QString>
#include <canberra.h>

void SoundThemeBell::ContextDeleter::operator()(ca_context *context) const
{
    ca_context_destroy(context);
}

SoundThemeBell::SoundThemeBell()
{
    ca_context *context = nullptr;
    if (ca_context_create(&context) == CA_SUCCESS) {
        m_context.reset(context);
        // The sound server shows these for the program's sounds.
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, vorandel::AppTitle, CA_PROP_APPLICATION_ID,
                                "vorandel", CA_PROP_APPLICATION_ICON_NAME, "vorandel", nullptr);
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
        ca_context_play(m_context.get(), 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Bip", nullptr);
    });
}

void SoundThemeBell::waitForDone()
{
    m_worker.waitForDone();
}
