/*
 * Parses the options first and answers every mode but the window without creating a GTK
 * application. The window mode moves the installer into the delegate and enters the main loop.
 */
#include "Installer/AppDelegate.hpp"
#include "Installer/InstallerCli.hpp"

#include <iostream>

using namespace glimmer::installer;

int main(int argc, char** argv)
{
    std::string error;
    InstallerMode mode = InstallerCli::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    SaverInstaller installer(InstallerPaths::forThisUser());
    if (mode != InstallerMode::window)
        return InstallerCli::run(mode, error, installer, std::cout, std::cerr);

    // With NON_UNIQUE a second launch runs by itself instead of activating the first.
    auto application = Gtk::Application::create("org.glimmerdeck.Installer", Gio::Application::Flags::NON_UNIQUE);
    AppDelegate delegate(application, std::move(installer));
    application->signal_activate().connect(sigc::mem_fun(delegate, &AppDelegate::applicationDidFinishLaunching));
    // Our options are handled above; GTK sees none of them.
    return application->run(1, argv);
}
