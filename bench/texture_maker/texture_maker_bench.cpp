// The texture maker on the test pictures, both ways side by side: the palette
// chosen for the lit column (which makes the plain way's too, to bound its
// image error by it), and the plain way alone (the picture's own colours),
// the baseline of time and of both errors. Each case reports its shade error
// and image error (mean RGB distances) as counters beside its time, and the
// chosen palette its errors as fractions of the plain way's.
#include <benchmark/benchmark.h>

#include "test_pictures.h"
#include "texture_maker/make_texture_from.h"

namespace {

void makeTexture(benchmark::State& state, const TestPicture& picture, PaletteFrom from) {
    const LinearPicture linear = linearOf(picture);
    TextureRequest request;
    request.from = from;
    MadeTexture made;
    for (auto _ : state) {
        if (!makeTextureFrom(linear, request, made).empty()) state.SkipWithError("quantisation failed");
    }
    const TextureFigures& f = made.figures;
    state.counters["shade_error"] = f.shadeError;
    state.counters["image_error"] = f.imageError;
    if (from == PaletteFrom::shades) {
        state.counters["shade_of_plain"] = f.shadeError / f.plainShadeError;
        state.counters["image_of_plain"] = f.imageError / f.plainImageError;
    }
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
