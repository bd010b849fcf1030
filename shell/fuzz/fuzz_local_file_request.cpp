// Request targets and Range headers from anyone on the loopback interface: the answer is decided
// without crashing and never names a file outside the scope.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/file_server.h"
#include "test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static shell_test::temp_home home;
    static const shell::app_dirs dirs = [] {
        auto d = shell::resolve_app_dirs("com.example.fuzz");
        shell_test::write_file(d.app_data / "media" / "a.bin", std::string(1000, 'x'));
        shell_test::write_file(d.app_data.parent_path() / "outside.txt", "private");
        std::filesystem::create_symlink(d.app_data.parent_path(), d.app_data / "media" / "out");
        return d;
    }();
    static const shell::path_scope scope({"$APPDATA/**"}, dirs);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\n');
    shell::http_request request;
    request.method = "GET";
    // The path part is taken below the data folder, so "..", escapes and links have something to escape.
    request.target = "/s" + shell::percent_encode_path(dirs.app_data.string()) + "/" + input.substr(0, split);
    request.headers = {{"Host", "127.0.0.1:1"}};
    if (split != std::string::npos) request.headers.emplace_back("Range", input.substr(split + 1));
    const shell::file_answer answer = shell::answer_file_request(request, scope, "s", "127.0.0.1:1");
    if (!answer.file.empty() && !scope.check(answer.file)) std::abort();
    return 0;
}
