// A session manager of the smallest kind (XSMP over ICE), for the shutdown
// test: it prints its address for SESSION_MANAGER on a line, "registered"
// once a client has registered; on the line "save" on its standard input it
// asks that client to save itself for a logout and prints "saved" when the
// client is done, on the line "die" it tells the client to end. It ends when
// its input ends.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The one client that last registered; "save" and "die" go only to it. It becomes null again when
// its connection closes, and while it is null, lines read from standard input stay in the buffer
// until a client registers and more input arrives.
SmsConn g_client = nullptr;
// Every ICE connection open at the moment, kept in step by watch; main polls each one for
// messages.
std::vector<IceConn> g_connections;

// Replies with a newly generated ID even when the client asks to resume a previous one. The
// library hands both strings over, so both are freed here. Returning 1 accepts the client, and a
// later registration replaces g_client.
Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    std::free(previousId);
    g_client = conn;
    std::printf("registered\n");
    std::fflush(stdout);
    return 1;
}
// Every interaction request is granted at once, so a client saving for a logout never waits for a
// turn.
void interactRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }
void interactDone(SmsConn, SmPointer, Bool) {}
// A save the client asks for itself is ignored; only the one started by the "save" line runs.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfP2Request(SmsConn, SmPointer) {}
// Completes the save whatever success flag the client sent, so "saved" is printed even when the
// client reports a failure.
void saveYourselfDone(SmsConn conn, SmPointer, Bool) {
    SmsSaveComplete(conn);
    std::printf("saved\n");
    std::fflush(stdout);
}
// The ICE connection is fetched before SmsCleanUp releases conn. Shutdown negotiation is turned
// off so the close happens at once instead of asking the peer first; watch then drops the
// connection from g_connections.
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    if (conn == g_client) g_client = nullptr;
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}
// Nothing is stored, so each property and the array holding them are freed.
void setProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
// Always answers with an empty property list.
void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

// Accepts every new connection. The mask names each callback set below, so the library uses all of
// them.
Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = saveYourselfP2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    return 1;
}

// Clients of this machine's local sockets only.
Bool localHost(char* host) { return host && std::strncmp(host, "local/", 6) == 0; }

// std::erase removes every copy of conn, so a closed connection never stays in the poll set.
void watch(IceConn conn, IcePointer, Bool opening, IcePointer*) {
    if (opening) g_connections.push_back(conn);
    else std::erase(g_connections, conn);
}

} // namespace

int main() {
    char error[256] = {};
    // localHost is passed as the host-based authentication procedure, so only clients on local
    // sockets are let in.
    if (!SmsInitialize("kestrova-test", "1.0", newClient, nullptr, localHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    // The watch is added before any connection is accepted, so no connection is missed by
    // g_connections.
    IceAddConnectionWatch(watch, nullptr);
    int count = 0;
    IceListenObj* listeners = nullptr;
    // ICE opens a listener on each transport it supports; count gives the number of entries in
    // listeners.
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // The other transports are listened on too, but never accepted from.
    std::vector<IceListenObj> local;
    std::string address;
    for (int i = 0; i < count; ++i) {
        // Each listener also gets the local-only check, including the listeners that are never
        // accepted from.
        IceSetHostBasedAuthProc(listeners[i], localHost);
        char* id = IceGetListenConnectionString(listeners[i]);
        // Only "local/" addresses are printed, joined by commas as a list for SESSION_MANAGER; two
        // local sockets a and b give "a,b".
        if (std::strncmp(id, "local/", 6) == 0) {
            local.push_back(listeners[i]);
            address += (address.empty() ? "" : ",") + std::string(id);
        }
        std::free(id);
    }
    if (local.empty()) {
        std::fprintf(stderr, "no local socket to listen on\n");
        return 1;
    }
    std::printf("%s\n", address.c_str());
    std::fflush(stdout);

    std::string input;
    for (;;) {
        // The poll set is rebuilt each round. Index 0 is standard input, 1 to local.size() are the
        // listeners, and the connections come after them. With one listener and two connections,
        // the array has four entries and connection i sits at index 2+i.
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (IceListenObj l : local) fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        // This is a copy, because handling messages or closing can change g_connections through
        // watch while the loop below runs.
        const std::vector<IceConn> connections = g_connections;
        for (IceConn c : connections) fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char buf[64];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            // End of input or a read error ends the program.
            if (n <= 0) break;
            input.append(buf, static_cast<size_t>(n));
            // Splits the buffer at each newline and erases each line once it is handled. A partial
            // line stays for the next read, and any line other than "save" or "die" is ignored.
            for (size_t end; g_client && (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
                const std::string line = input.substr(0, end);
                // SmSaveBoth, a shutdown with any interaction style, and not fast: the save a
                // logout asks for.
                if (line == "save") SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleAny, False);
                else if (line == "die") SmsDie(g_client);
            }
        }
        // A listener ready to read means a client is connecting. The accept status is not checked;
        // the new connection reaches g_connections through watch, and its setup continues through
        // IceProcessMessages.
        for (size_t i = 0; i < local.size(); ++i)
            if (fds[1 + i].revents) {
                IceAcceptStatus status;
                IceAcceptConnection(local[i], &status);
            }
        for (size_t i = 0; i < connections.size(); ++i)
            if (fds[1 + local.size() + i].revents) {
                // A connection the client closed is gone already.
                if (IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                    // On an I/O error the connection is closed without negotiating with the peer.
                    IceSetShutdownNegotiation(connections[i], False);
                    IceCloseConnection(connections[i]);
                }
            }
    }
    // Reached only after standard input ends.
    IceFreeListenObjs(count, listeners);
    return 0;
}
