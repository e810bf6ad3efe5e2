// Printers from the configuration, printing a file on one, and the system
// printer a plot driver names.
//
// A print file reaches a printer's program as one argument of its own,
// never through a shell, so a file name with ';', '|', '$' or '`' in it
// cannot run anything.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "svc/mdlsvc.h"
#include "sys/mdlsys.h"
#include "base/text_host.h"
#include "sys/sys_host.h"

namespace {

// Why the last print failed, in words a user can act on.
std::string lastFailure;

int failed(int rc, std::string why)
{
    lastFailure = std::move(why);
    return rc;
}

// A plot driver is a short text file; longer is not one.
constexpr std::streamsize kMaxDriverBytes = 1 << 20;

// The printers of MDLHOST_PRINTERS; false when an entry is malformed.
bool configuredPrinters(std::vector<MdlhostPrinter> &printers)
{
    std::string list;
    if (!mdlhost::cfgLookup("MDLHOST_PRINTERS", list))
        return true;
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view entry = mdlhost::trimmed(rest.substr(0, semi));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (entry.empty())
            continue;
        size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            return false;
        std::string_view name = mdlhost::trimmed(entry.substr(0, eq));
        std::string_view port = mdlhost::trimmed(entry.substr(eq + 1));
        MdlhostPrinter p{};
        if (name.empty() || port.empty() || !mdlhost::copyWhole(p.name, name) ||
            !mdlhost::copyWhole(p.port, port))
            return false;
        // "\\server\share": the server with its leading separators.
        if (name.size() > 2 && name[0] == '\\' && name[1] == '\\') {
            size_t sep = name.find('\\', 2);
            mdlhost::copyWhole(p.server, name.substr(0, sep));
            mdlhost::copyWhole(p.share, sep == std::string_view::npos ? std::string_view() : name.substr(sep + 1));
        }
        if (printers.size() < MDLHOST_PRINTER_MAX)
            printers.push_back(p);
    }
    return true;
}

// A CUPS queue name as lp takes it: one word, no option.
bool queueName(std::string_view name)
{
    return !name.empty() && name[0] != '-' &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-") ==
               std::string_view::npos;
}

// The CUPS queues "lpstat -e" lists, one a line; none when CUPS is not
// installed (no lpstat along the host's PATH) or lpstat fails.  lpstat runs
// from an argument vector, never through a shell.
std::vector<std::string> cupsQueues()
{
    std::string searchPath;
    if (!mdlhost::cfgLookup("PATH", searchPath) || searchPath.empty()) {
        const char *env = getenv("PATH");
        searchPath = env ? env : "/usr/bin:/bin";
    }
    std::string program;
    for (std::string_view rest(searchPath); program.empty() && !rest.empty();) {
        size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/lpstat";
        if (access(candidate.c_str(), X_OK) == 0)
            program = candidate;
    }
    std::vector<std::string> queues;
    int fds[2];
    if (program.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return queues;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char arg0[] = "lpstat", arg1[] = "-e";
    char *argv[] = {arg0, arg1, nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        // A list longer than any real one is cut, never waited on for ever.
        while (out.size() < (1u << 16) && (n = read(fds[0], buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return queues;
    for (std::string_view rest(out); !rest.empty();) {
        size_t nl = rest.find('\n');
        std::string_view line = mdlhost::trimmed(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (queueName(line) && line.size() < MDLHOST_PRINTER_NAMELEN - 8)
            queues.emplace_back(line);
    }
    return queues;
}

// The configured printers, then each CUPS queue not configured already,
// printed through lp.
bool allPrinters(std::vector<MdlhostPrinter> &printers)
{
    if (!configuredPrinters(printers))
        return false;
    for (const std::string &q : cupsQueues()) {
        bool known = false;
        for (const MdlhostPrinter &p : printers)
            known = known || mdlhost::sameName(p.name, q.c_str());
        MdlhostPrinter p{};
        if (known || printers.size() >= MDLHOST_PRINTER_MAX || !mdlhost::copyWhole(p.name, std::string_view(q)) ||
            !mdlhost::copyWhole(p.port, std::string_view("|lp -d " + q)))
            continue;
        printers.push_back(p);
    }
    return true;
}

bool isRegular(const std::string &path, struct stat &st) { return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode); }

int copyFile(const std::string &from, const struct stat &fromStat, std::string to)
{
    struct stat st;
    if (stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        size_t slash = from.rfind('/');
        to += (to.back() == '/' ? "" : "/") + from.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    // Copying a file onto itself would empty it; it is where it should be.
    if (stat(to.c_str(), &st) == 0 && st.st_dev == fromStat.st_dev && st.st_ino == fromStat.st_ino)
        return MDLHOST_PRINT_OK;
    FILE *in = fopen(from.c_str(), "rbe");
    if (in == nullptr)
        return failed(MDLHOST_PRINT_BADFILE, from + ": " + strerror(errno));
    // Written in place, not renamed: a printer's path may be a device.
    FILE *out = fopen(to.c_str(), "wbe");
    int error = out != nullptr ? 0 : errno;
    bool ok = out != nullptr;
    char buffer[65536];
    size_t n;
    while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
        if (!(ok = fwrite(buffer, 1, n, out) == n))
            error = errno;
    if (ok && ferror(in))
        ok = false, error = EIO;
    fclose(in);
    if (out != nullptr && fclose(out) != 0 && ok)
        ok = false, error = errno;
    if (!ok)
        return failed(MDLHOST_PRINT_FAILED, to + ": " + strerror(error != 0 ? error : EIO));
    return MDLHOST_PRINT_OK;
}

int runCommand(std::string_view command, const std::string &file)
{
    // The program is the first word (quoted when it holds blanks); the rest
    // are its own arguments, and the file comes last as one quoted word.
    command = mdlhost::trimmed(command);
    std::string program;
    size_t end;
    if (!command.empty() && command[0] == '"') {
        end = command.find('"', 1);
        if (end == std::string_view::npos)
            return failed(MDLHOST_PRINT_FAILED, "unbalanced quote in " + std::string(command));
        program = command.substr(1, end - 1);
        end++;
    } else {
        end = command.find_first_of(" \t");
        program = command.substr(0, end);
    }
    std::string args(end == std::string_view::npos ? std::string_view() : command.substr(end));
    // A name starting with '-' would read as an option.
    args += " \"" + (file[0] == '/' ? file : "./" + file) + "\"";
    MdlExternalProgram *process = nullptr;
    char found[4096];
    if (program.empty() || mdlhost_findProgram(found, sizeof found, program.c_str()) != 0)
        return failed(MDLHOST_PRINT_FAILED, (program.empty() ? std::string("the program") : program) + " not found");
    if (mdlExternal_startProgram(&process, program.c_str(), args.c_str()) != 0)
        return failed(MDLHOST_PRINT_FAILED, program + " could not be started");
    int status = mdlExternal_wait(process);
    if (status != 0)
        return failed(MDLHOST_PRINT_FAILED, program + " exited with status " + std::to_string(status));
    return MDLHOST_PRINT_OK;
}

// The print file as a local path a program can be given as one argument.
int printableFile(const char *fileName, std::string &local, struct stat &st)
{
    if (fileName == nullptr || fileName[0] == '\0')
        return failed(MDLHOST_PRINT_BADFILE, "no print file");
    local = mdlhost::mappedPath(fileName);
    // The argument text can quote anything but a quote, and a control
    // character has no business in a file name handed to a program.
    for (unsigned char c : local)
        if (c == '"' || c < 0x20 || c == 0x7F)
            return failed(MDLHOST_PRINT_BADFILE, std::string(fileName) + ": a quote or control character in the name");
    // A device or a pipe is no print file: copying one may never end.
    if (local.empty() || !isRegular(local, st))
        return failed(MDLHOST_PRINT_BADFILE, std::string(fileName) + ": not a regular file");
    return MDLHOST_PRINT_OK;
}

} // namespace

int mdlhost_printers(MdlhostPrinter *printers, int capacity)
{
    std::vector<MdlhostPrinter> all;
    if (!allPrinters(all))
        return -1;
    for (size_t i = 0; printers != nullptr && i < all.size() && long(i) < capacity; i++)
        printers[i] = all[i];
    return int(all.size());
}

const char *mdlhost_printFailure(void) { return lastFailure.c_str(); }

int mdlhost_printFile(const char *printer, const char *fileName)
{
    lastFailure.clear();
    std::vector<MdlhostPrinter> all;
    if (printer == nullptr)
        return failed(MDLHOST_PRINT_NOPRINTER, "no printer");
    if (!allPrinters(all))
        return failed(MDLHOST_PRINT_NOPRINTER, "MDLHOST_PRINTERS holds a malformed entry");
    const MdlhostPrinter *p = nullptr;
    for (const MdlhostPrinter &candidate : all)
        if (mdlhost::sameName(candidate.name, printer))
            p = &candidate;
    if (p == nullptr)
        return failed(MDLHOST_PRINT_NOPRINTER, std::string("no printer ") + printer);
    std::string local;
    struct stat st;
    int rc = printableFile(fileName, local, st);
    if (rc != MDLHOST_PRINT_OK)
        return rc;
    if (p->port[0] == '|')
        return runCommand(p->port + 1, local);
    return copyFile(local, st, mdlhost::mappedPath(p->port));
}

int mdlhost_printFileToPort(const char *port, const char *fileName)
{
    lastFailure.clear();
    if (port == nullptr || port[0] == '\0')
        return failed(MDLHOST_PRINT_NOPRINTER, "no printer");
    std::vector<MdlhostPrinter> all;
    if (configuredPrinters(all))
        for (const MdlhostPrinter &candidate : all)
            if (mdlhost::sameName(candidate.name, port))
                return mdlhost_printFile(port, fileName);
    std::string_view name(port);
    bool network = name.size() > 2 && name[0] == '\\' && name[1] == '\\';
    bool path = !network && (name.find_first_of("/\\") != std::string_view::npos ||
                             (name.size() >= 2 && name[1] == ':'));
    std::string queue;
    if (network) {
        queue = name.substr(name.rfind('\\') + 1);
        // lp takes a queue name as one word; anything else is no queue.
        if (!queueName(queue))
            return failed(MDLHOST_PRINT_NOPRINTER, "no printer queue " + std::string(queue));
    } else if (!path) {
        return failed(MDLHOST_PRINT_NOPRINTER, std::string("no printer ") + port);
    }
    std::string local;
    struct stat st;
    int rc = printableFile(fileName, local, st);
    if (rc != MDLHOST_PRINT_OK)
        return rc;
    if (network) {
        rc = runCommand("lp -d " + queue, local);
        // lp says little on its own: the queue it could not reach is named.
        if (rc != MDLHOST_PRINT_OK)
            lastFailure += " (queue " + queue + ")";
        return rc;
    }
    return copyFile(local, st, mdlhost::mappedPath(port));
}

int mdlhost_plotDriverSystemPrinter(const char *driverFile, char *out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return -1;
    out[0] = '\0';
    if (driverFile == nullptr)
        return -1;
    std::ifstream in(mdlhost::mappedPath(driverFile), std::ios::binary);
    std::string line;
    std::streamsize seen = 0;
    constexpr std::string_view key = "system_printer_name";
    while (in && seen < kMaxDriverBytes && std::getline(in, line)) {
        seen += std::streamsize(line.size()) + 1;
        std::string_view l = mdlhost::trimmed(line);
        if (l.size() <= key.size() || !mdlhost::sameName(l.substr(0, key.size()), key))
            continue;
        std::string_view rest = mdlhost::trimmed(l.substr(key.size()));
        if (rest.empty() || rest[0] != '=')
            continue;
        std::string_view value = mdlhost::trimmed(rest.substr(1));
        if (!value.empty() && value[0] == '"') {
            size_t close = value.find('"', 1);
            if (close == std::string_view::npos)
                return -1;
            value = value.substr(1, close - 1);
        } else {
            value = mdlhost::trimmed(value.substr(0, value.find('#')));
            if (!value.empty() && value.back() == ';')
                value = mdlhost::trimmed(value.substr(0, value.size() - 1));
        }
        if (value.empty() || !mdlhost::copyWhole(out, outSize, value))
            return -1;
        return 0;
    }
    return -1;
}
