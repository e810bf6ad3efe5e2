// Conversations: DDE-like instances and conversations between a client
// and the host's services.  The services live in this process and answer
// at once, so there is no message loop and no time-out to wait out.
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "svc/mdlsvc.h"
#include "svc_int.h"
#include "base/text_host.h"
#include "sys/sys_host.h"

namespace {

// An instance holds only its id and the callback that hears of a conversation its peer ends; the
// callback may be null, and then the instance is simply not told.
struct Instance {
    long id;
    MdlhostDdeCallback callback;
};

// A conversation owns its session, so erasing it from the vector ends the session and drops what
// the peer held for it, such as an unsaved workbook.
struct Conversation {
    long id;
    long instance;
    std::unique_ptr<mdlhost::DdeSession> session;
};

// A service is matched by name without case, then asked whether it serves the topic; open makes a
// fresh session for each conversation.
struct Service {
    const char *name;
    bool available;
    bool (*servesTopic)(const char *topic);
    std::unique_ptr<mdlhost::DdeSession> (*open)();
};

Service services[] = {
    {"Excel", true, mdlhost::spreadsheetServesTopic, mdlhost::openSpreadsheet},
};

std::vector<Instance> instances;
std::vector<Conversation> conversations;
// Instances and conversations draw from this one counter, so an instance id also never equals a
// conversation id.
long lastId = 0; // ids are never reused: a stale id must not reach a new conversation
std::string lastError;
std::string lastCommand;
std::deque<std::string> commandLog;

Instance *findInstance(long id)
{
    for (Instance &i : instances)
        if (i.id == id)
            return &i;
    return nullptr;
}

std::vector<Conversation>::iterator findConversation(long id)
{
    for (auto it = conversations.begin(); it != conversations.end(); ++it)
        if (it->id == id)
            return it;
    return conversations.end();
}

} // namespace

// Only the instances in use count against the limit: after one is uninitialized, a new one fits
// again, with a new id.
long mdlhost_ddeInitialize(MdlhostDdeCallback callback)
{
    if (instances.size() >= MDLHOST_DDE_MAXINSTANCES)
        return 0;
    instances.push_back({++lastId, callback});
    return lastId;
}

int mdlhost_ddeUninitialize(long instance)
{
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (it->id != instance)
            continue;
        instances.erase(it);
        // The instance's conversations end here without any DISCONNECT callback, since their
        // instance is already gone.
        std::erase_if(conversations, [instance](const Conversation &c) { return c.instance == instance; });
        return MDLHOST_DDE_OK;
    }
    return MDLHOST_DDE_BADARG;
}

long mdlhost_ddeConnect(long instance, const char *service, const char *topic)
{
    if (findInstance(instance) == nullptr || service == nullptr || topic == nullptr ||
        conversations.size() >= MDLHOST_DDE_MAXCONVERSATIONS)
        return 0;
    // The first available service whose name and topic both match wins; with none, 0 is returned
    // and no reason is kept.
    for (Service &s : services) {
        if (!s.available || !mdlhost::sameName(service, s.name) || !s.servesTopic(topic))
            continue;
        conversations.push_back({++lastId, instance, s.open()});
        return lastId;
    }
    return 0;
}

int mdlhost_ddeExecute(long conversation, const char *command, long timeoutMs)
{
    (void)timeoutMs; // the peer answers before the call returns
    lastError.clear();
    // lastError is cleared first, so a refusal below leaves only its own reason.
    auto it = findConversation(conversation);
    if (it == conversations.end()) {
        lastError = "no such conversation";
        return MDLHOST_DDE_NOCONV;
    }
    if (command == nullptr || strnlen(command, MDLHOST_DDE_MAXCOMMAND) >= MDLHOST_DDE_MAXCOMMAND) {
        lastError = command == nullptr ? "no command" : "command too long";
        return MDLHOST_DDE_BADARG;
    }
    // Only a command that reached a conversation is logged; once the log holds MDLHOST_DDE_LOGMAX
    // texts, the 4097th pushes out the oldest.
    lastCommand = command;
    if (commandLog.size() >= MDLHOST_DDE_LOGMAX)
        commandLog.pop_front();
    commandLog.push_back(lastCommand);
    bool done = it->session->execute(command, lastError);
    // The instance id is read before the erase invalidates it; the callback then gets the old
    // conversation id, which no longer resolves.
    if (it->session->ended()) {
        // The peer ended the conversation (QUIT): the client hears of it
        // through its callback, as from a peer that disconnects.
        long instance = it->instance;
        conversations.erase(it);
        if (Instance *in = findInstance(instance); in != nullptr && in->callback != nullptr)
            in->callback(MDLHOST_DDE_XTYP_DISCONNECT, conversation, nullptr, 0);
    }
    // A command that ended the conversation still returns its own result: a processed QUIT returns
    // MDLHOST_DDE_OK after the callback ran.
    if (!done)
        return MDLHOST_DDE_NOTPROCESSED;
    // Cleared again so a processed command always leaves "", whatever the session wrote into
    // lastError.
    lastError.clear();
    return MDLHOST_DDE_OK;
}

int mdlhost_ddeDisconnect(long conversation)
{
    auto it = findConversation(conversation);
    if (it == conversations.end())
        return MDLHOST_DDE_NOCONV;
    conversations.erase(it);
    return MDLHOST_DDE_OK;
}

const char *mdlhost_ddeLastError(void) { return lastError.c_str(); }

const char *mdlhost_ddeLastCommand(void) { return lastCommand.c_str(); }

int mdlhost_ddeCommandCount(void) { return int(commandLog.size()); }

// A negative index or one past the end gives null, not an empty text.
const char *mdlhost_ddeCommand(int index)
{
    return index >= 0 && size_t(index) < commandLog.size() ? commandLog[size_t(index)].c_str() : nullptr;
}

void mdlhost_ddeClearCommandLog(void) { commandLog.clear(); }

// Only later connects feel the change; open conversations keep their sessions.  A null service
// returns -1.
int mdlhost_ddeSetServiceAvailable(const char *service, int available)
{
    for (Service &s : services) {
        if (service != nullptr && mdlhost::sameName(service, s.name)) {
            s.available = available != 0;
            return 0;
        }
    }
    return -1;
}
