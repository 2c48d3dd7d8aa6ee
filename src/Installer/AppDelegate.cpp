/*
 * Builds the installer's window and carries an install from the button to the status line. A click
 * disables the button and starts a worker thread, which stores its outcome under a mutex and then
 * emits a dispatcher; the dispatcher's handler, on the main loop, joins the worker, shows the text
 * and enables the button again. The disabled button thus doubles as the sign that an install is
 * running. Widgets are touched on the main loop only, and the window has to be built before the
 * handlers that use its buttons and label can run.
 */
#include "Installer/AppDelegate.hpp"

#include "Installer/InstallerTexts.hpp"

namespace glimmer::installer {

namespace {

    constexpr int windowWidth = 460;
    constexpr int windowHeight = 248;

    // Sizes in pixels; the tint is (0.35, 0.95, 0.42).
    constexpr const char* styleSheet = R"css(
.glimmer-icon { color: rgb(89, 242, 107); }
.glimmer-title { font-size: 22px; font-weight: 600; }
.glimmer-body { font-size: 13px; }
.glimmer-status { font-size: 12px; }
.glimmer-button { min-height: 28px; padding-top: 0; padding-bottom: 0; }
)css";

    // Glib::ustring counts characters, not bytes, when given a length.
    Glib::ustring toUstring(std::string_view text) { return Glib::ustring(std::string(text)); }

    Gtk::Label* makeLabel(std::string_view text, const char* styleClass, bool secondary)
    {
        auto* label = Gtk::make_managed<Gtk::Label>(toUstring(text));
        label->add_css_class(styleClass);
        if (secondary)
            label->add_css_class("dim-label");
        // The label fills its row, so the text needs its own alignment to stay at the left edge.
        label->set_xalign(0);
        label->set_halign(Gtk::Align::FILL);
        return label;
    }

    void makeWrapping(Gtk::Label* label)
    {
        label->set_wrap(true);
        label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        // A small natural width lets the label take the window's width
        // instead of widening the window to fit one long line.
        label->set_max_width_chars(20);
        label->set_hexpand(true);
    }

    Gtk::Button* makeButton(std::string_view title)
    {
        auto* button = Gtk::make_managed<Gtk::Button>(toUstring(title));
        button->add_css_class("glimmer-button");
        button->set_size_request(-1, 28);
        button->set_valign(Gtk::Align::CENTER);
        return button;
    }

} // namespace

AppDelegate::AppDelegate(Glib::RefPtr<Gtk::Application> application, SaverInstaller installer)
    : m_application(std::move(application))
    , m_installer(std::move(installer))
{
    // A dispatcher delivers in the thread that constructed it, so this object has to be made on
    // the main loop's thread for installFinished to run there.
    m_jobDone.connect(sigc::mem_fun(*this, &AppDelegate::installFinished));
}

AppDelegate::~AppDelegate()
{
    // Quitting while an install runs lets it finish: a copy is never left
    // half done.
    if (m_job.joinable())
        m_job.join();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Activation can come more than once, for instance when the program is started again; later
    // ones only raise the window that exists.
    if (m_window) {
        m_window->present();
        return;
    }
    auto quit = Gio::SimpleAction::create("quit");
    quit->signal_activate().connect([this](const Glib::VariantBase&) { m_application->quit(); });
    m_application->add_action(quit);
    // The "app." prefix selects the application's own actions, so the rest must match the name of
    // the action added above.
    m_application->set_accels_for_action("app.quit", { "<Control>q" });

    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(styleSheet);
    Gtk::StyleContext::add_provider_for_display(
        Gdk::Display::get_default(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    buildWindow();
    m_application->add_window(*m_window);
    m_window->present();
}

void AppDelegate::buildWindow()
{
    m_window = std::make_unique<Gtk::ApplicationWindow>();
    m_window->set_title(toUstring(texts::windowTitle));
    m_window->set_default_size(windowWidth, windowHeight);
    m_window->set_resizable(false);
    m_window->set_icon_name("video-display");

    // The content asks for what the margins leave of the window: 460 - 48 = 412 pixels across and
    // 248 - 44 = 204 down.
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    // The margins lie outside the size request.
    content->set_size_request(windowWidth - 24 - 24, windowHeight - 24 - 20);
    content->set_margin_start(24);
    content->set_margin_end(24);
    content->set_margin_top(24);
    content->set_margin_bottom(20);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("video-display-symbolic");
    icon->set_pixel_size(34);
    icon->set_size_request(40, 40);
    icon->add_css_class("glimmer-icon");
    auto* title = makeLabel(texts::title, "glimmer-title", false);
    title->set_valign(Gtk::Align::CENTER);
    title->set_hexpand(true);
    header->append(*icon);
    header->append(*title);

    auto* body = makeLabel(texts::body, "glimmer-body", true);
    makeWrapping(body);
    body->set_margin_top(16);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    buttons->set_margin_top(18);
    buttons->set_halign(Gtk::Align::START);
    m_installButton = makeButton(texts::install);
    m_installButton->add_css_class("suggested-action");
    m_installButton->signal_clicked().connect(sigc::mem_fun(*this, &AppDelegate::installClicked));
    m_settingsButton = makeButton(texts::settings);
    m_settingsButton->signal_clicked().connect(sigc::mem_fun(*this, &AppDelegate::openSettings));
    buttons->append(*m_installButton);
    buttons->append(*m_settingsButton);

    // The installed state is looked up once, while the window is built; afterwards the label
    // changes through the click handlers and installFinished.
    m_statusLabel
        = makeLabel(m_installer.alreadyInstalled() ? texts::alreadyInstalled : texts::ready, "glimmer-status", true);
    makeWrapping(m_statusLabel);
    m_statusLabel->set_margin_top(16);
    m_statusLabel->set_valign(Gtk::Align::START);

    content->append(*header);
    content->append(*body);
    content->append(*buttons);
    content->append(*m_statusLabel);
    m_window->set_child(*content);
    m_window->set_default_widget(*m_installButton);
    m_installButton->grab_focus();

    // Return presses Install wherever the focus is, like a default button;
    // the capture phase sees the key before a focused button would.
    auto shortcuts = Gtk::ShortcutController::create();
    shortcuts->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    // Returning false lets the key travel on to the focused widget, which happens while an install
    // has the button disabled; true ends its handling here.
    auto press = Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
        if (!m_installButton->get_sensitive())
            return false;
        m_installButton->activate();
        return true;
    });
    // The main Return key, the keypad's Enter and the ISO Enter send different key values, so each
    // needs a shortcut; all share one action.
    for (guint key : { GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_ISO_Enter })
        shortcuts->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(key), press));
    m_window->add_controller(shortcuts);
}

void AppDelegate::installClicked()
{
    // This method is public and can be called without a click, so it checks for itself that no
    // install is running.
    if (!m_installButton->get_sensitive())
        return;
    m_installButton->set_sensitive(false);
    m_statusLabel->set_text(toUstring(texts::installing));
    // Assigning to a std::thread that is still joinable ends the process, so an earlier worker
    // must be joined first. Normally installFinished has done that already and this is skipped.
    if (m_job.joinable())
        m_job.join();
    // The worker uses this object without owning it; the join in the destructor keeps the object
    // alive until the thread ends. It must not touch widgets, so the outcome leaves it only as
    // text.
    m_job = std::thread([this] {
        std::string text = m_installer.performInstall();
        {
            std::lock_guard lock(m_resultMutex);
            m_result = std::move(text);
        }
        // Comes after the result is stored and the lock released, so the handler finds the new
        // text and doesn't wait for the mutex.
        m_jobDone.emit();
    });
}

void AppDelegate::installFinished()
{
    // Emitting was the worker's last step, so this join is short and doesn't hold up the window.
    if (m_job.joinable())
        m_job.join();
    std::string text;
    {
        std::lock_guard lock(m_resultMutex);
        text = m_result;
    }
    m_installButton->set_sensitive(true);
    // The label changes after a failed install too; only the status text tells the outcomes apart.
    m_installButton->set_label(toUstring(texts::installAgain));
    m_statusLabel->set_text(text);
}

void AppDelegate::openSettings()
{
    // A value means failure and holds the text to show; on success the status line stays as it
    // was. During an install such a failure replaces the progress text until installFinished
    // writes the outcome.
    if (auto failure = m_installer.openSettings())
        m_statusLabel->set_text(*failure);
}

} // namespace glimmer::installer
