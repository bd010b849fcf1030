/*
 * Turns each update request into one download_file call restricted to https and to the request's
 * size cap, passing the start and chunk callbacks through.
 */
#include "update_transport.h"

#include "download_file.h"

namespace host {

namespace {

class download_transport final : public shell::update::transport {
public:
    std::optional<std::string> fetch(const shell::update::fetch_request& request) override {
        download_options options;
        options.protocols = "https";
        options.max_bytes = request.max_bytes;
        options.ca_file = request.ca_file;
        options.on_started = request.events.started;
        options.on_chunk = request.events.progress;
        // The empty sink leaves reporting to the two callbacks; an empty result means success,
        // otherwise it holds the error text.
        return download_file(request.url, request.path, {}, options);
    }
};

}  // namespace

std::shared_ptr<shell::update::transport> make_update_transport() { return std::make_shared<download_transport>(); }

}  // namespace host
