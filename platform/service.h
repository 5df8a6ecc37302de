// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// A platform service the program reaches through one shared instance: its own
// (of type Own, built on first use) unless another one has been installed in
// its place, as the tests do with scripted stand-ins. The program installs
// nothing; it only calls get().
template <class Service, class Own = Service>
class Replaceable
{
public:
    using ServiceType = Service;

    static Service &get() { return s_installed ? *s_installed : own(); }
    // nullptr restores the program's own.
    static void install(Service *service) { s_installed = service; }
    static bool isInstalled(const Service *service) { return s_installed == service; }

private:
    static Own &own()
    {
        static Own instance;
        return instance;
    }
    static inline Service *s_installed = nullptr;
};

} // namespace platform
