// Turning a rendered 720 x 1280 frame (premultiplied BGRA, opaque) into the encoder's yuv420p
// input, on one core and on two (run under taskset -c 0 and taskset -c 0,1): libswscale as the
// recorder calls it today (one thread), libswscale with its own two slice threads, and a plain
// fixed-point BT.601 converter written for the compiler to vectorise (one thread, and two threads
// taking half the rows each), against a plain full-screen paint in the same run. The program ends
// with every case's median as a ratio of the plain paint's.

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include "bench/support/MedianRatioReporter.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Texture.h"

namespace {

// convertRows needs an even width and height, because each chroma sample covers two columns and
// two rows. The two-thread case also splits at kHeight / 4: 1280 rows make 640 row pairs, so each
// thread gets 320.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// av_frame_free wants the address of a pointer and sets it to null. The address passed is that of
// the by-value parameter, so the unique_ptr's own pointer is not touched.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct ScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;

// Red follows x, green follows y and blue is an x ^ y pattern, so neighbouring pixels differ.
// Pixel (360, 640) gets red 127, green 127 and blue 1000 & 0xFF = 232, which is 0xFF7F7FE8. With
// alpha at 0xFF, premultiplied and plain colours are the same.
std::shared_ptr<eng::render::Texture> renderedFrame() {
    auto t = eng::render::Texture::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint32_t* row = t->row(y).data();
        for (int x = 0; x < kWidth; ++x) {
            row[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 255 / kWidth) << 16 |
                     static_cast<std::uint32_t>(y * 255 / kHeight) << 8 |
                     static_cast<std::uint32_t>((x ^ y) & 0xFF);
        }
    }
    t->apply();
    return t;
}

// Format and size must be set before av_frame_get_buffer, which works out the planes from them.
// Alignment 0 leaves the choice to the library, so a line can be longer than its pixels and rows
// must be stepped by linesize.
FramePtr yuvFrame() {
    FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = kWidth;
    f->height = kHeight;
    if (av_frame_get_buffer(f.get(), 0) < 0) {
        std::fprintf(stderr, "yuv frame: out of memory\n");
        std::abort();
    }
    return f;
}

// BT.601 limited range (what libswscale does for these formats by default), two rows at a time
// so each chroma sample averages its 2 x 2 block. Pixels are read as whole words (0xAARRGGBB),
// which the compiler turns into vector code.
std::uint8_t luma(std::uint32_t p) {
    // The weights are in 1/256 and the 128 rounds to nearest. White gives (220 * 255 + 128) >> 8 =
    // 219, plus 16 = 235; black gives 16. The result therefore fits a byte without clamping.
    const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// Converts the row pairs from rowPairFrom up to, but not including, rowPairTo; stride is in bytes.
// A pair writes two luma rows and one row in each chroma plane, so calls with separate ranges
// never write the same bytes and can run at once. Pair 320 reads rows 640 and 641 and writes
// chroma row 320.
void convertRows(const std::uint8_t* bgra, int stride, AVFrame& out, int rowPairFrom,
                 int rowPairTo) {
    for (int pair = rowPairFrom; pair < rowPairTo; ++pair) {
        const int y = pair * 2;
        const auto* r0 =
            reinterpret_cast<const std::uint32_t*>(bgra + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* r1 = reinterpret_cast<const std::uint32_t*>(
            bgra + static_cast<std::ptrdiff_t>(y + 1) * stride);
        // __restrict promises the compiler that the four output rows do not overlap. It holds
        // because the planes are separate and y1 starts a whole linesize after y0.
        std::uint8_t* __restrict y0 =
            out.data[0] + static_cast<std::ptrdiff_t>(y) * out.linesize[0];
        std::uint8_t* __restrict y1 = y0 + out.linesize[0];
        std::uint8_t* __restrict u =
            out.data[1] + static_cast<std::ptrdiff_t>(pair) * out.linesize[1];
        std::uint8_t* __restrict v =
            out.data[2] + static_cast<std::ptrdiff_t>(pair) * out.linesize[2];
        for (int x = 0; x < kWidth; ++x) {
            y0[x] = luma(r0[x]);
            y1[x] = luma(r1[x]);
        }
        for (int x = 0; x < kWidth / 2; ++x) {
            const std::uint32_t a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], d = r1[2 * x + 1];
            // Adds one channel over the 2 x 2 block, at most 4 * 255 = 1020. The cast to int
            // matters: the chroma weights include negative ones, and unsigned arithmetic would
            // wrap.
            const auto sum = [&](int shift) {
                return static_cast<int>(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) +
                                        ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF));
            };
            const int red = sum(16), green = sum(8), blue = sum(0);
            // The shift by 10 divides by 256 for the weights and by 4 for the block's average,
            // with 512 for rounding. A pure blue block has blue = 1020, so (114240 + 512) >> 10 =
            // 112 and u = 240. In a grey block the weights cancel and both u and v are 128.
            u[x] = static_cast<std::uint8_t>(((-38 * red - 74 * green + 112 * blue + 512) >> 10) +
                                             128);
            v[x] =
                static_cast<std::uint8_t>(((112 * red - 94 * green - 18 * blue + 512) >> 10) + 128);
        }
    }
}

void BM_ReferencePlainPaint(benchmark::State& state) {
    auto image = renderedFrame();
    auto target = eng::render::Texture::create(kWidth, kHeight);
    eng::render::CairoContextPtr cr(cairo_create(target->surface()));
    for (auto _ : state) {
        cairo_set_source_surface(cr.get(), image->surface(), 0, 0);
        cairo_paint(cr.get());
        // The flush completes any pending drawing before the pixels are read, so its cost belongs
        // to the paint.
        cairo_surface_flush(target->surface());
        benchmark::DoNotOptimize(target->data());
    }
}

// Source and destination have the same size, so the work is the format change and the halving of
// chroma. The options, threads among them, must be set before sws_init_context.
void swscale(benchmark::State& state, int threads) {
    auto frame = renderedFrame();
    FramePtr out = yuvFrame();
    ScalerPtr scaler(sws_alloc_context());
    av_opt_set_int(scaler.get(), "srcw", kWidth, 0);
    av_opt_set_int(scaler.get(), "srch", kHeight, 0);
    av_opt_set_int(scaler.get(), "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scaler.get(), "dstw", kWidth, 0);
    av_opt_set_int(scaler.get(), "dsth", kHeight, 0);
    av_opt_set_int(scaler.get(), "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(scaler.get(), "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(scaler.get(), "threads", threads, 0);
    if (sws_init_context(scaler.get(), nullptr, nullptr) < 0) {
        state.SkipWithError("sws_init_context failed");
        return;
    }
    FramePtr in(av_frame_alloc());
    in->format = AV_PIX_FMT_BGRA;
    in->width = kWidth;
    in->height = kHeight;
    // The input frame borrows the texture's pixels and does not own them, so the texture must
    // outlive it. linesize is in bytes, hence 4 per pixel.
    in->data[0] = reinterpret_cast<std::uint8_t*>(frame->data());
    in->linesize[0] = frame->stridePixels() * 4;
    for (auto _ : state) {
        if (sws_scale_frame(scaler.get(), out.get(), in.get()) < 0) {
            state.SkipWithError("sws_scale_frame failed");
            return;
        }
        benchmark::DoNotOptimize(out->data[0]);
    }
}

void BM_SwscaleOneThread(benchmark::State& state) {
    swscale(state, 1);
}
void BM_SwscaleTwoThreads(benchmark::State& state) {
    swscale(state, 2);
}

void BM_OwnConverterOneThread(benchmark::State& state) {
    auto frame = renderedFrame();
    FramePtr out = yuvFrame();
    const auto* bgra = reinterpret_cast<const std::uint8_t*>(frame->data());
    for (auto _ : state) {
        convertRows(bgra, frame->stridePixels() * 4, *out, 0, kHeight / 2);
        benchmark::DoNotOptimize(out->data[0]);
    }
}

// The second half on another thread, started per frame (its start-up is part of the cost).
void BM_OwnConverterTwoThreads(benchmark::State& state) {
    auto frame = renderedFrame();
    FramePtr out = yuvFrame();
    const auto* bgra = reinterpret_cast<const std::uint8_t*>(frame->data());
    const int stride = frame->stridePixels() * 4;
    for (auto _ : state) {
        // std::launch::async forces a new thread; the default policy may defer the work until
        // get() and run the halves one after the other. The lambda's references stay valid because
        // get() waits for it within the same iteration.
        auto half = std::async(std::launch::async,
                               [&] { convertRows(bgra, stride, *out, kHeight / 4, kHeight / 2); });
        convertRows(bgra, stride, *out, 0, kHeight / 4);
        half.get();
        benchmark::DoNotOptimize(out->data[0]);
    }
}

BENCHMARK(BM_ReferencePlainPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SwscaleOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
// Wall-clock time, since the main thread's CPU time would miss the work done on slice threads.
BENCHMARK(BM_SwscaleTwoThreads)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_OwnConverterOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_OwnConverterTwoThreads)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The name must match the registered reference case, and the ratios are printed after the run,
    // when the medians exist.
    zorvik::bench::MedianRatioReporter reporter("BM_ReferencePlainPaint");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    return 0;
}
