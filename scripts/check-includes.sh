#!/bin/sh
# Includes run only downward: main -> hosts -> app -> view -> engine ->
# widgets -> scenarios, layout -> text, themes -> common -> drawing layer.
# Each source folder may include itself and the folders listed for it;
# X11, Wayland, Cairo/Pango and GTK headers stay in the one folder that
# draws with them. Prints every include that breaks the rule; exits 1 if any.
set -eu
cd "$(dirname "$0")/../src"

allowed() {
    case "$1" in
    Gfx) echo "" ;;
    Gfx/Cairo) echo "Gfx" ;;
    Common) echo "Gfx" ;;
    Theme | Text) echo "Common Gfx" ;;
    Scenarios) echo "Text Common Gfx" ;;
    Layout) echo "Theme Common Gfx" ;;
    Widgets) echo "Scenarios Layout Text Theme Common Gfx" ;;
    Engine) echo "Widgets Scenarios Layout Text Theme Common Gfx" ;;
    View) echo "Engine Widgets Scenarios Layout Text Theme Common Gfx" ;;
    App) echo "View Engine Widgets Scenarios Layout Text Theme Common Gfx Gfx/Cairo" ;;
    Host | Wayland) echo "App View Engine Widgets Scenarios Layout Text Theme Common Gfx Gfx/Cairo" ;;
    main.cpp) echo "Host Wayland App" ;;
    Installer) echo "" ;;
    *) echo "?" ;;
    esac
}

# The system headers only one folder may see.
system_owner() {
    case "$1" in
    X11/*) echo "Host" ;;
    wayland-*) echo "Wayland" ;;
    cairo* | pango/* | pango*) echo "Gfx/Cairo" ;;
    gtk* | gtkmm* | glibmm* | giomm*) echo "Installer" ;;
    *) echo "" ;;
    esac
}

folder_of() {
    case "$1" in
    Gfx/Cairo/*) echo "Gfx/Cairo" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "$1" ;;
    esac
}

bad=0
for file in $(find . -name '*.hpp' -o -name '*.cpp' | sed 's|^\./||' | sort); do
    from=$(folder_of "$file")
    ok=$(allowed "$from")
    if [ "$ok" = "?" ]; then
        echo "$file: folder $from has no place in the include order (scripts/check-includes.sh)"
        bad=1
        continue
    fi
    for inc in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
        to=$(folder_of "$inc")
        [ "$to" = "$from" ] && continue
        case " $ok " in *" $to "*) continue ;; esac
        echo "$file: includes $inc, which is not below $from"
        bad=1
    done
    for inc in $(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file"); do
        owner=$(system_owner "$inc")
        [ -z "$owner" ] && continue
        [ "$owner" = "$from" ] && continue
        echo "$file: includes <$inc>, which only $owner may use"
        bad=1
    done
done
exit $bad
