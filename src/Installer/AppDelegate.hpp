#pragma once

#include "Installer/SaverInstaller.hpp"

#include <gtkmm.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace glimmer::installer {

// The installer's one window. The install runs on a worker thread; its
// outcome comes back through a dispatcher, so the window is only ever
// changed on the main loop.
class AppDelegate {
public:
    AppDelegate(Glib::RefPtr<Gtk::Application> application, SaverInstaller installer);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Connected to the application's activate signal.
    void applicationDidFinishLaunching();
    void installClicked();
    void openSettings();

    Gtk::Window* window() const { return m_window.get(); }
    Gtk::Button* installButton() const { return m_installButton; }
    Gtk::Button* settingsButton() const { return m_settingsButton; }
    Gtk::Label* statusLabel() const { return m_statusLabel; }

private:
    void installFinished();
    void buildWindow();

    Glib::RefPtr<Gtk::Application> m_application;
    SaverInstaller m_installer;
    std::unique_ptr<Gtk::ApplicationWindow> m_window;
    Gtk::Button* m_installButton = nullptr; // owned by the window
    Gtk::Button* m_settingsButton = nullptr; // owned by the window
    Gtk::Label* m_statusLabel = nullptr; // owned by the window

    std::thread m_job;
    Glib::Dispatcher m_jobDone;
    std::mutex m_resultMutex;
    std::string m_result; // guarded by m_resultMutex
};

} // namespace glimmer::installer
