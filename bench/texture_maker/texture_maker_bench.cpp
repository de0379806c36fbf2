// The texture maker on the three test pictures, both ways side by side: the
// palette from the picture and its shades on the lit column, and the plain
// way (the picture's own colours). Each case reports its shade error and
// image error (mean RGB distances) as counters, beside its time.
#include <benchmark/benchmark.h>

#include "test_pictures.h"
#include "texture_maker/make_texture_from.h"
#include "texture_maker/texture_quality.h"

namespace {

void makeTexture(benchmark::State& state, const TestPicture& picture, PaletteFrom from) {
    const LinearPicture linear = linearOf(picture);
    TextureRequest request;
    request.from = from;
    MadeTexture made;
    for (auto _ : state) {
        if (!makeTextureFrom(linear, request, made).empty()) state.SkipWithError("quantisation failed");
    }
    state.counters["shade_error"] = shadeError(made.texture);
    state.counters["image_error"] = imageError(made.srgb.data(), made.texture);
}

const bool registered = [] {
    for (const TestPicture& picture : testPictures()) {
        benchmark::RegisterBenchmark(("TextureMaker/" + picture.name + "/shades").c_str(), makeTexture, picture,
                                     PaletteFrom::shades)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TextureMaker/" + picture.name + "/plain").c_str(), makeTexture, picture,
                                     PaletteFrom::imageAlone)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
