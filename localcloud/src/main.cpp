// localcloud: command line.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <sodium.h>

#include "http_server.hpp"
#include "seed.hpp"
#include "service.hpp"

namespace fs = std::filesystem;
using namespace localcloud;

namespace {

// Marks a fault in the command line itself: main catches it ahead of std::exception, prints the
// usage text and returns 2, where other failures return 1. An empty message, as --help throws,
// prints the usage text alone.
struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const usage_text =
    "usage: localcloud serve [--data DIR] [--port N] [--allow-origin ORIGIN]... [--project ID]\n"
    "       localcloud seed DIR [--data DIR]\n"
    "       localcloud user add --email E --password-file F [--admin] [--data DIR]\n"
    "       localcloud outbox [--data DIR]\n";

std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The defaults read the environment while the object is built, before parse looks at an argument,
// so a flag beats a variable and a variable beats the built-in text.
struct options {
    // Holds the command itself at index 0, so the size checks in the commands count it: "seed DIR"
    // has size 2.
    std::vector<std::string> positional;
    std::string data = env_or("LOCALCLOUD_DATA", "localcloud-data");
    std::string port = env_or("LOCALCLOUD_PORT", "8787");
    std::string project = env_or("LOCALCLOUD_PROJECT", "demo-veltrano");
    std::vector<std::string> origins;
    std::string email;
    std::string password_file;
    bool admin = false;
};

options parse(int argc, char** argv) {
    options o;
    std::string env_origins = env_or("LOCALCLOUD_ALLOW_ORIGINS", "");
    // Cuts the list at its commas and skips empty items: "a,,b" gives a and b. For the last item
    // comma becomes the size, so start moves past the end.
    for (std::size_t start = 0; start < env_origins.size();) {
        auto comma = env_origins.find(',', start);
        if (comma == std::string::npos) comma = env_origins.size();
        auto item = env_origins.substr(start, comma - start);
        if (!item.empty()) o.origins.push_back(item);
        start = comma + 1;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i onto the value, so the loop does not read it again as an option. The next
        // argument is taken whatever it looks like, which lets "--password-file -" through.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw usage_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--data") o.data = value();
        else if (a == "--port") o.port = value();
        else if (a == "--project") o.project = value();
        else if (a == "--allow-origin") o.origins.push_back(value());
        else if (a == "--email") o.email = value();
        else if (a == "--password-file") o.password_file = value();
        else if (a == "--admin") o.admin = true;
        else if (a == "--help" || a == "-h") throw usage_error("");
        else if (a.size() > 1 && a[0] == '-') throw usage_error("unknown option " + a);
        else o.positional.push_back(a);
    }
    return o;
}

int parse_port(const std::string& text) {
    // Five digits at most keep std::stoi within int; 65536 to 99999 get past this line and are
    // refused below. 0 is accepted.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        throw usage_error("invalid port '" + text + "'");
    int port = std::stoi(text);
    if (port > 65535) throw usage_error("invalid port '" + text + "'");
    return port;
}

// ctx is built from *db. Members are destroyed in reverse order, so ctx goes first and must stay
// declared after db.
struct opened {
    std::unique_ptr<store> db;
    std::unique_ptr<service_context> ctx;
};

opened open_data(const options& o) {
    std::error_code ec;
    // The error_code form does not throw; the is_directory check decides, and it also accepts a
    // folder that was there before. The folder has to exist before the database and the key are
    // opened inside it.
    fs::create_directories(o.data, ec);
    if (!fs::is_directory(o.data)) throw std::runtime_error("cannot create data folder '" + o.data + "'");
    opened out;
    out.db = std::make_unique<store>((fs::path(o.data) / "localcloud.sqlite3").string());
    std::string secret = load_or_create_secret((fs::path(o.data) / "secret.key").string());
    service_options so;
    so.allowed_origins = o.origins;
    so.files_dir = (fs::path(o.data) / "files").string();
    so.static_dir = (fs::path(o.data) / "static").string();
    fs::create_directories(so.files_dir, ec);
    out.ctx = std::unique_ptr<service_context>(
        new service_context{*out.db, token_signer(secret, o.project), system_clock_ms(), so, {}});
    return out;
}

int cmd_serve(const options& o) {
    if (!o.positional.empty() && o.positional.size() != 1) throw usage_error("serve takes no arguments");
    int port = parse_port(o.port);
    // Signals are taken by one thread, which stops the server.
    sigset_t set;
    // The signals are blocked before this function starts a thread, since new threads inherit the
    // mask. In a thread that left them unblocked, SIGTERM could end the process by its default
    // action instead of reaching sigwait.
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    auto data = open_data(o);
    http_server server(*data.ctx);
    int bound = server.bind(port);
    std::cout << "localcloud listening on http://127.0.0.1:" << bound << std::endl;
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&set, &sig);
        server.stop();
    });
    server.run();
    // run() also returns when the server fails; wake the waiter in that case.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}

int cmd_seed(const options& o) {
    if (o.positional.size() != 2) throw usage_error("seed needs exactly one folder");
    auto data = open_data(o);
    auto summary = seed_folder(*data.ctx, o.positional[1], [](const std::string& name) { return env_or(name.c_str(), ""); });
    std::cout << "seeded " << summary.documents << " documents (" << summary.changed << " changed), "
              << summary.files << " files, " << summary.users << " accounts" << std::endl;
    return 0;
}

int cmd_user(const options& o) {
    if (o.positional.size() != 2 || o.positional[1] != "add") throw usage_error("expected 'user add'");
    if (o.email.empty()) throw usage_error("user add needs --email");
    if (o.password_file.empty()) throw usage_error("user add needs --password-file");
    // Only the first line of the file, or of standard input for "-", is used. It is read before
    // open_data, so an unreadable file fails without touching the data folder.
    std::string password;
    if (o.password_file == "-") {
        std::getline(std::cin, password);
    } else {
        std::ifstream in(o.password_file);
        if (!in) throw std::runtime_error("cannot read password file '" + o.password_file + "'");
        std::getline(in, password);
    }
    // getline removes "\n" only, so a file with Windows line ends would leave "\r" in the
    // password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    auto data = open_data(o);
    try {
        std::cout << upsert_user(*data.ctx, o.email, password, o.admin) << std::endl;
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(e.what());
    }
    return 0;
}

int cmd_outbox(const options& o) {
    if (o.positional.size() != 1) throw usage_error("outbox takes no arguments");
    auto data = open_data(o);
    for (const auto& row : data.db->outbox())
        std::cout << json{{"id", row.id},
                          {"email", row.email},
                          {"requestType", row.request_type},
                          {"oobCode", row.oob_code},
                          {"link", row.link},
                          {"created", row.created}}
                         .dump()
                  << "\n";
    std::cout.flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // libsodium must be set up before its other functions are used. 1 means it already was, so
    // only a negative result is an error.
    if (sodium_init() < 0) {
        std::cerr << "localcloud: cannot initialise libsodium" << std::endl;
        return 1;
    }
    try {
        options o = parse(argc, argv);
        if (o.positional.empty()) throw usage_error("missing command");
        const std::string& cmd = o.positional[0];
        if (cmd == "serve") return cmd_serve(o);
        if (cmd == "seed") return cmd_seed(o);
        if (cmd == "user") return cmd_user(o);
        if (cmd == "outbox") return cmd_outbox(o);
        throw usage_error("unknown command '" + cmd + "'");
    } catch (const usage_error& e) {
        if (*e.what()) std::cerr << "localcloud: " << e.what() << "\n";
        std::cerr << usage_text;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "localcloud: " << e.what() << std::endl;
        return 1;
    }
}
