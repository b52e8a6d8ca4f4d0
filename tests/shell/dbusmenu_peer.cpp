// A panel's menu of the kind built on libdbusmenu-glib (xfce4-panel's
// status tray, and others): its own DbusmenuClient on a D-Bus menu, driven
// from standard input as such a panel drives it.
//   dbusmenu_peer <bus name> <object path>
// Says "entry <id> <label>" for each entry of the first layout, then
// "ready". Takes the lines "open" (about-to-show, then "opened" on the
// root; "shown" once the about-to-show is answered), "close" ("closed" on
// the root) and "click <label>"; each event's answer comes back as
// "event <id> <name> ok" or "event <id> <name> error <message>". Every
// warning of GLib or the library becomes a line "warning <message>".
#include <cstdio>
#include <cstring>
#include <glib.h>
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <string>

namespace {

struct Peer {
    DbusmenuClient* client = nullptr;
    bool ready = false;
    guint timestamp = 0;
    GMainLoop* loop = nullptr;
};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

GLogWriterOutput logged(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (!(level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) return G_LOG_WRITER_HANDLED;
    std::string message;
    for (gsize k = 0; k < count; ++k)
        if (std::strcmp(fields[k].key, "MESSAGE") == 0 && fields[k].length < 0)
            message = static_cast<const char*>(fields[k].value);
    say("warning " + message);
    return G_LOG_WRITER_HANDLED;
}

const char* labelOf(DbusmenuMenuitem* item) {
    const gchar* label = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_LABEL);
    return label ? label : "";
}

void layoutUpdated(DbusmenuClient* client, gpointer data) {
    auto* peer = static_cast<Peer*>(data);
    DbusmenuMenuitem* root = dbusmenu_client_get_root(client);
    if (peer->ready || !root) return;
    for (GList* l = dbusmenu_menuitem_get_children(root); l; l = l->next) {
        auto* item = DBUSMENU_MENUITEM(l->data);
        say("entry " + std::to_string(dbusmenu_menuitem_get_id(item)) + " " + labelOf(item));
    }
    peer->ready = true;
    say("ready");
}

void eventResult(DbusmenuClient*, GObject* item, gchar* name, GVariant*, guint, GError* error, gpointer) {
    std::string line =
        "event " + std::to_string(dbusmenu_menuitem_get_id(DBUSMENU_MENUITEM(item))) + " " + (name ? name : "");
    say(error ? line + " error " + error->message : line + " ok");
}

void shown(DbusmenuMenuitem*, gpointer) { say("shown"); }

void command(Peer* peer, const std::string& line) {
    DbusmenuMenuitem* root = dbusmenu_client_get_root(peer->client);
    if (!root) {
        say("warning no menu yet");
        return;
    }
    if (line == "open") {
        // As the panel's menu when it maps: not waiting for the answer.
        dbusmenu_menuitem_send_about_to_show(root, shown, nullptr);
        dbusmenu_menuitem_handle_event(root, DBUSMENU_MENUITEM_EVENT_OPENED, nullptr, ++peer->timestamp);
    } else if (line == "close") {
        dbusmenu_menuitem_handle_event(root, DBUSMENU_MENUITEM_EVENT_CLOSED, nullptr, ++peer->timestamp);
    } else if (line.rfind("click ", 0) == 0) {
        const std::string label = line.substr(6);
        for (GList* l = dbusmenu_menuitem_get_children(root); l; l = l->next) {
            auto* item = DBUSMENU_MENUITEM(l->data);
            if (label != labelOf(item)) continue;
            dbusmenu_menuitem_handle_event(item, DBUSMENU_MENUITEM_EVENT_ACTIVATED, g_variant_new_int32(0),
                                           ++peer->timestamp);
            return;
        }
        say("unknown " + label);
    } else {
        say("warning unknown command " + line);
    }
}

gboolean input(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* peer = static_cast<Peer*>(data);
    gchar* text = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_main_loop_quit(peer->loop);
        return FALSE;
    }
    if (text) {
        std::string line(text, length);
        g_free(text);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) command(peer, line);
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: dbusmenu_peer <bus name> <object path>\n", stderr);
        return 2;
    }
    g_log_set_writer_func(logged, nullptr, nullptr);
    Peer peer;
    peer.loop = g_main_loop_new(nullptr, FALSE);
    peer.client = dbusmenu_client_new(argv[1], argv[2]);
    if (!peer.client) return 1;
    g_signal_connect(peer.client, DBUSMENU_CLIENT_SIGNAL_LAYOUT_UPDATED, G_CALLBACK(layoutUpdated), &peer);
    // With a handler here the client waits for each event's answer.
    g_signal_connect(peer.client, DBUSMENU_CLIENT_SIGNAL_EVENT_RESULT, G_CALLBACK(eventResult), &peer);
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), input, &peer);
    g_main_loop_run(peer.loop);
    g_io_channel_unref(in);
    g_object_unref(peer.client);
    g_main_loop_unref(peer.loop);
    return 0;
}
