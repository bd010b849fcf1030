// One download: a libcurl easy handle of its own, redirects followed here (so that each hop gets
// the proxy of its own scheme), the body streamed chunk by chunk into a temporary file that is
// renamed onto the destination once the whole announced body is written.
#include "download_file.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

#include "download_progress.h"
#include "download_proxy.h"
#include "download_temp_file.h"

namespace host {

// The ordered type keeps the keys in the order they are set here, where the library's default
// would sort them. dump throws when the path is not valid UTF-8.
std::string file_progress_json(const file_progress& p) {
    nlohmann::ordered_json j;
    j["path"] = p.path;
    j["total_bytes"] = p.total_bytes;
    j["transferred_bytes"] = p.transferred_bytes;
    j["percentage"] = p.percentage;
    return j.dump();
}

namespace detail {

// The loop in download_file gives up when hop reaches this value, so ten redirects are followed
// and at most eleven requests are sent.
constexpr int max_redirects = 10;
constexpr long receive_buffer_bytes = 128 * 1024;

using time_point = std::chrono::steady_clock::time_point;

// The length is compared first, so the three-iterator std::equal cannot run past b. The casts are
// needed because tolower is undefined for negative char values.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// libcurl hands over header lines with their line ending, so CR and LF are cut at the end; the
// blank line that closes a head becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Digits only: a sign, an inner space or a list such as "5, 5" is refused. Nineteen digits always
// fit in 64 bits, so the multiplication cannot overflow.
std::optional<std::uint64_t> parse_length(std::string_view s) {
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// The three-digit code of "HTTP/<version> <code> <reason>"; 0 when there is none.
int parse_status(std::string_view line) {
    auto sp = line.find(' ');
    // In "HTTP/1.1 200 OK" the space is at index 8 and the code at 9 to 11, so at least 12
    // characters are needed.
    if (sp == std::string_view::npos || line.size() < sp + 4) return 0;
    int code = 0;
    for (char c : line.substr(sp + 1, 3)) {
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

// Other 3xx codes, such as 304, are not followed and end as a failed GET.
bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The state of one download across all its hops, reached by the libcurl callbacks through a raw
// pointer. It must not move while the handle is in use, and the referenced url, path, sink and
// options must outlive it.
struct transfer {
    transfer(const std::string& u, const std::string& p, const progress_sink& e, download_file_system& f,
             download_target t, std::function<time_point()> clock, const download_options& o)
        : url(u), path(p), emit(e), fs(f), target(std::move(t)), now(std::move(clock)), stall_limit(o.stall_limit),
          options(o) {}

    const std::string& url;
    const std::string& path;
    const progress_sink& emit;
    download_file_system& fs;
    download_target target;
    std::function<time_point()> now;
    std::chrono::milliseconds stall_limit;
    const download_options& options;

    // The response being read (reset at each status line).
    int status = 0;
    std::optional<std::uint64_t> length;
    // Stays set until the next status line, even if a later Content-Length line is well formed.
    bool length_invalid = false;
    bool chunked = false;

    bool redirecting = false;   // this hop's response is a redirect; its body is dropped
    bool body_started = false;  // the final response head was accepted
    bool stalled = false;
    time_point last_byte{};
    std::optional<std::string> error;
    std::optional<download_temp_file> file;
    std::optional<download_progress> progress;

    // Names the address the caller asked for, not the redirect target that failed.
    std::string get_failed() const { return "Failed to GET from '" + url + "'"; }

    // Clears what belongs to a single response. error, stalled and body_started are left alone,
    // since each of them ends the download and no further hop follows. Restarting last_byte gives
    // every hop the full stall limit, connecting included.
    void start_hop() {
        status = 0;
        length.reset();
        length_invalid = chunked = redirecting = false;
        last_byte = now();
    }

    // Returns false to abort the transfer.
    bool on_header_line(std::string_view line) {
        // Any header line counts as a sign of life for the stall check.
        last_byte = now();
        if (body_started) return true;  // trailers
        if (line.substr(0, 5) == "HTTP/") {
            // A status line starts the head of a response (an interim one or the final one).
            status = parse_status(line);
            length.reset();
            length_invalid = chunked = false;
            return true;
        }
        if (trim(line).empty()) return on_head_end();
        auto colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        auto name = trim(line.substr(0, colon));
        auto value = trim(line.substr(colon + 1));
        if (iequals(name, "content-length")) {
            auto n = parse_length(value);
            // Repeated equal lengths are accepted; 5 followed by 6 is not.
            if (!n || (length && *length != *n)) length_invalid = true;
            length = n;
        } else if (iequals(name, "transfer-encoding")) {
            std::string lower(value);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower.find("chunked") != std::string::npos) chunked = true;
        }
        return true;
    }

    // Decides what becomes of the response. The temporary file is created only after every check
    // has passed, so a refused response never creates one.
    bool on_head_end() {
        if (status >= 100 && status < 200) return true;  // an interim response; the real one follows
        if (is_redirect(status)) {
            // The length checks below do not apply to a redirect, whose body is ignored.
            redirecting = true;
            return true;
        }
        if (status < 200 || status > 299) return fail(get_failed());
        // The announced length is what tells a complete body from a cut one, so a response without
        // a single clear length is refused.
        if (!length || length_invalid || chunked) return fail("Failed to get content length from '" + url + "'");
        if (options.max_bytes && *length > *options.max_bytes)
            return fail("The response from '" + url + "' is larger than allowed");
        // Created in the destination's folder, so that the final rename stays within one folder.
        file = download_temp_file::create_in(target.folder, target.name, fs);
        if (!file) return fail("Failed to create file '" + path + "'");
        progress.emplace(path, *length, now());
        // Set last, because on_body relies on both the file and the progress being there.
        body_started = true;
        notify(options.on_started, *length);
        return true;
    }

    bool on_body(const char* data, std::size_t size) {
        if (redirecting) return true;
        if (!body_started) return false;
        // Bytes past the announced length are not part of the body; they are dropped.
        auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, progress->remaining()));
        // With 10 bytes remaining and a chunk of 16, 10 are written and 6 dropped. The method
        // still returns true, so that libcurl is told all 16 were consumed; a smaller count would
        // abort the transfer.
        if (take > 0 && !file->write(data, take)) return fail("Error while writing to file");
        if (take > 0) notify(options.on_chunk, take);
        auto t = now();
        // The time was read after the write, so a slow disk does not count as a stalled
        // connection.
        last_byte = t;
        if (progress->add_chunk(take, t)) {
            try {
                if (emit) emit(progress->current());
            } catch (...) {
                // A failed report does not stop the download.
            }
            // The clock is read again after the sink returns, and this line is reached even when
            // the sink threw.
            progress->reported(now());
        }
        return true;
    }

    // libcurl calls this about once a second even when no data flows. With a last byte at 10 s and
    // a limit of 30 s, the first tick at or after 40 s aborts.
    bool on_tick() {
        if (now() - last_byte >= stall_limit) {
            stalled = true;
            return false;
        }
        return true;
    }

    // For the optional callbacks in the options; an empty one is skipped.
    template <typename F, typename T>
    static void notify(const F& fn, T value) {
        try {
            if (fn) fn(value);
        } catch (...) {
            // A failed report does not stop the download.
        }
    }

    // The first message wins, since later ones are consequences. It returns false so that callers
    // can abort and report in one statement.
    bool fail(std::string text) {
        if (!error) error = std::move(text);
        return false;
    }
};

extern "C" {
// A return value other than the byte count makes libcurl abort the transfer. Exceptions are caught
// here because they must not pass through its C code.
static size_t header_cb(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<transfer*>(user);
    try {
        return t->on_header_line(std::string_view(data, size * count)) ? size * count : 0;
    } catch (...) {
        t->fail("Error while downloading file");
        return 0;
    }
}

static size_t write_cb(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<transfer*>(user);
    try {
        return t->on_body(data, size * count) ? size * count : 0;
    } catch (...) {
        t->fail("Error while downloading file");
        return 0;
    }
}

static int xferinfo_cb(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<transfer*>(user);
    try {
        return t->on_tick() ? 0 : 1;
    } catch (...) {
        // No message is set here; the abort shows up as libcurl's return code, and download_file
        // picks the text.
        return 1;
    }
}
}

// Concurrent first downloads wait here until the single initialization is done.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct easy_deleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct slist_deleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace detail

std::optional<std::string> download_file(const std::string& url, const std::string& path, const progress_sink& emit) {
    return download_file(url, path, emit, download_options{});
}

std::optional<std::string> download_file(const std::string& url, const std::string& path, const progress_sink& emit,
                                         const download_options& options) {
    using namespace detail;
    global_init();
    const proxy_settings& proxy = options.proxy ? *options.proxy : process_proxy_settings();
    std::function<time_point()> clock = options.clock;
    if (!clock) clock = [] { return std::chrono::steady_clock::now(); };
    download_file_system& files = options.files ? *options.files : system_file_system();
    // Declared before the handle, so it is destroyed after it and the callbacks' pointer stays
    // valid for the handle's whole life.
    transfer t(url, path, emit, files, options.target ? *options.target : target_of_path(path, files), std::move(clock),
               options);

    std::unique_ptr<CURL, easy_deleter> easy(curl_easy_init());
    std::unique_ptr<curl_slist, slist_deleter> headers(curl_slist_append(nullptr, "Accept: */*"));
    if (!easy || !headers) return t.get_failed();
    CURL* h = easy.get();
    // Keeps libcurl from using signals, which do not go together with downloads on several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Holds for redirect targets as well, since each hop is set as a new URL on this same handle.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.protocols.c_str());
    if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    // With following switched off, libcurl reports the target through CURLINFO_REDIRECT_URL, which
    // the loop below reads.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Content-Length counts the bytes as sent. Decoding a compressed body would make the written
    // size disagree with it.
    curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    // Without this, the head of a proxy's answer to CONNECT would reach on_header_line and be
    // judged as the final response.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, header_cb);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_cb);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, xferinfo_cb);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // The progress callback, and with it the stall check, runs only when this is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    std::string current = url;
    for (int hop = 0;; ++hop) {
        curl_easy_setopt(h, CURLOPT_URL, current.c_str());
        // Chosen anew for each hop, since a redirect may change the scheme. libcurl copies the
        // string, so the temporary may go after the call.
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.for_url(current).c_str());
        t.start_hop();
        CURLcode rc = curl_easy_perform(h);
        // Checked before the return code, because after an abort by a callback libcurl knows only
        // that the callback failed.
        if (t.error) return t.error;
        if (t.stalled || rc != CURLE_OK) {
            // The text tells a request that never gave an acceptable response from a body that
            // broke off.
            if (t.body_started) return "Error while downloading file";
            return t.get_failed();
        }
        if (t.redirecting) {
            char* next = nullptr;
            if (hop == max_redirects || curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
                return t.get_failed();
            // The pointer belongs to the handle, so the address is copied before the next request.
            current = next;
            continue;
        }
        // Covers a transfer that ended without error although no final response head was accepted.
        if (!t.body_started) return t.get_failed();
        if (!t.progress->complete()) return "Error while downloading file";
        // The destination is touched only by the commit, after the full length has arrived and
        // closing has succeeded, so an earlier failure leaves an existing file there as it was.
        if (!t.file->close()) return "Error while writing to file";
        if (!t.file->commit()) return "Failed to create file '" + path + "'";
        return std::nullopt;
    }
}

}  // namespace host
