// Serving the largest script of the asset table (lookup, decompression, content type) against a
// plain brotli decompression of the same stored bytes. Prints medians and their ratio.
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/asset_table.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Gives the total time of all iterations, so callers divide by the count. The steady clock keeps a
// change of the system time out of the result.
template <typename F>
double seconds_for(int iterations, F&& work) {
    const auto start = clock_type::now();
    for (int i = 0; i < iterations; ++i) work();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The vector is taken by value, so sorting it leaves the caller's order alone. It must not be
// empty; with an even count the upper of the two middle values is returned, index 2 of 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 31;
    const shell::asset_table& table = shell::generated_asset_table();
    const shell::asset_record* largest = nullptr;
    for (std::size_t i = 0; i < table.record_count; ++i) {
        const auto& r = table.records[i];
        // The strict comparison keeps the first of several equally large scripts.
        if (r.key.ends_with(".js") && (!largest || r.original_size > largest->original_size)) largest = &r;
    }
    if (!largest) {
        std::fprintf(stderr, "bench assets: the asset table holds no script\n");
        return 1;
    }
    const std::string key(largest->key);
    // Adding up the produced sizes keeps the compiler from dropping the measured work, and a total
    // of zero turns into exit code 1.
    std::size_t sink = 0;
    auto serve = [&] {
        auto response = shell::serve_asset(table, key);
        sink += response ? response->body.size() : 0;
    };
    // The output buffer is allocated inside the timed call. The decoder reads size as the capacity
    // and overwrites it with the number of bytes produced.
    auto plain = [&] {
        std::vector<unsigned char> out(largest->original_size);
        std::size_t size = out.size();
        BrotliDecoderDecompress(largest->size, table.blob + largest->offset, &size, out.data());
        sink += size;
    };
    // Enough iterations for about 50 ms per measurement.
    int iterations = 1;
    while (seconds_for(iterations, plain) < 0.05 && iterations < (1 << 20)) iterations *= 2;

    std::vector<double> a, b, ratios;
    for (int run = 0; run < runs; ++run) {
        // Alternate the order from run to run, so that a drifting machine favours neither side.
        double ta, tb;
        if (run % 2 == 0) {
            // Both sides use the iteration count calibrated on the plain decode, and the division
            // gives seconds for one call.
            ta = seconds_for(iterations, serve) / iterations;
            tb = seconds_for(iterations, plain) / iterations;
        } else {
            tb = seconds_for(iterations, plain) / iterations;
            ta = seconds_for(iterations, serve) / iterations;
        }
        a.push_back(ta);
        b.push_back(tb);
        // Each ratio pairs two neighbouring measurements, so slow drift largely cancels: 110 us
        // against 100 us gives 1.10.
        ratios.push_back(ta / tb);
    }
    std::printf("asset serving of %s (%u bytes stored, %u bytes served), %d runs x %d iterations\n", key.c_str(),
                largest->size, largest->original_size, runs, iterations);
    std::printf("  lookup + decompression: median %.1f us\n", median(a) * 1e6);
    std::printf("  plain brotli decode:    median %.1f us\n", median(b) * 1e6);
    std::printf("  ratio (target <= 1.10): median %.3f\n", median(ratios));
    return sink == 0 ? 1 : 0;
}
