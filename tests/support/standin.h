// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The base of every stand-in: installs itself in the place of the service of
// Slot (a platform::Replaceable) while it lives.
template <class Slot>
class StandIn : public Slot::ServiceType
{
public:
    StandIn() { Slot::install(this); }
    ~StandIn() override
    {
        if (Slot::isInstalled(this))
            Slot::install(nullptr);
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;
};
