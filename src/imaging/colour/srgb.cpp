/*
 * Converts 8-bit pictures from their ICC profile to sRGB through Little CMS. FromProfile opens the
 * profile, builds the transform and hands it over in Handles, which owns it together with its
 * context; Convert then runs that transform over packed three-byte pixels. IsSrgbProfile uses the
 * same two steps on a set of test colours and measures how far they move.
 */
#include "imaging/colour/srgb.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace korva::imaging::colour {

namespace {

// Little CMS reports through a handler of its context; each context keeps the
// last message for the call that made it.
void keepMessage(cmsContext context, cmsUInt32Number, const char* text) {
    if (auto* last = static_cast<std::string*>(cmsGetContextUserData(context)))
        *last = text ? text : "";
}

std::string describe(cmsHPROFILE profile) {
    char text[256] = {};
    // A profile without a readable name gives an empty text, and the messages built below then
    // leave the name out.
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) == 0)
        return {};
    return text;
}

}  // namespace

struct ToSrgb::Handles {
    std::string lastMessage;
    cmsContext context = nullptr;
    cmsHTRANSFORM transform = nullptr;
    // The transform goes before the context it was made in. The members still exist while this
    // body runs, so a message reported during the deletion has a place to go.
    ~Handles() {
        if (transform) cmsDeleteTransform(transform);
        if (context) cmsDeleteContext(context);
    }
};

ToSrgb::ToSrgb(std::unique_ptr<Handles> h, bool grey, std::string description)
    : handles_(std::move(h)), grey_(grey), description_(std::move(description)) {}

// Defined here because Handles is an incomplete type in the header, where its unique_ptr could not
// be destroyed.
ToSrgb::~ToSrgb() = default;

std::unique_ptr<ToSrgb> ToSrgb::FromProfile(std::span<const std::uint8_t> icc, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<ToSrgb>();
    };
    // Every early return below frees the context and transform through this pointer; only the
    // profiles have to be closed by hand.
    auto h = std::make_unique<Handles>();
    // The context keeps the address of lastMessage. It stays valid when the unique_ptr is moved
    // into the ToSrgb, because the Handles object itself does not move.
    h->context = cmsCreateContext(nullptr, &h->lastMessage);
    if (!h->context) return fail("no memory for a colour conversion");
    cmsSetLogErrorHandlerTHR(h->context, keepMessage);
    cmsHPROFILE in =
        cmsOpenProfileFromMemTHR(h->context, icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (!in)
        return fail("its colour profile cannot be read" +
                    (h->lastMessage.empty() ? std::string() : " (" + h->lastMessage + ")"));
    const cmsColorSpaceSignature space = cmsGetColorSpace(in);
    const std::string description = describe(in);
    if (space != cmsSigRgbData && space != cmsSigGrayData) {
        cmsCloseProfile(in);
        return fail("its colour profile" +
                    (description.empty() ? std::string() : " \"" + description + "\"") +
                    " is for pictures that are neither RGB nor grey");
    }
    const bool grey = space == cmsSigGrayData;
    cmsHPROFILE out = cmsCreate_sRGBProfileTHR(h->context);
    // No one-pixel cache: the conversion is shared by the export's threads.
    if (out)
        h->transform =
            cmsCreateTransformTHR(h->context, in, grey ? TYPE_GRAY_8 : TYPE_RGB_8, out, TYPE_RGB_8,
                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    // The finished transform no longer needs the profiles, so both are closed here whether or not
    // it could be made.
    cmsCloseProfile(in);
    if (out) cmsCloseProfile(out);
    // Also reached when the sRGB profile could not be made, since the transform then stays null.
    if (!h->transform)
        return fail("its colour profile" +
                    (description.empty() ? std::string() : " \"" + description + "\"") +
                    " cannot be converted to sRGB" +
                    (h->lastMessage.empty() ? std::string() : " (" + h->lastMessage + ")"));
    // The constructor is private, which std::make_unique cannot get past.
    return std::unique_ptr<ToSrgb>(new ToSrgb(std::move(h), grey, description));
}

void ToSrgb::Convert(std::uint8_t* rgb, std::size_t pixels) const {
    if (!grey_) {
        // Little CMS converts in place when both sides have one layout.
        for (std::size_t done = 0; done < pixels;) {
            // Little CMS takes a 32-bit pixel count, so the work is split into runs of at most
            // 1048576 pixels.
            const std::size_t n = std::min<std::size_t>(pixels - done, 1u << 20);
            cmsDoTransform(handles_->transform, rgb + done * 3, rgb + done * 3,
                           static_cast<cmsUInt32Number>(n));
            done += n;
        }
        return;
    }
    // The grey transform reads one packed byte per pixel and writes three. The greys are therefore
    // gathered here first, up to 4096 at a time, and the result can go over the pixels they came
    // from.
    std::array<std::uint8_t, 4096> grey;
    for (std::size_t done = 0; done < pixels;) {
        const std::size_t n = std::min(pixels - done, grey.size());
        for (std::size_t i = 0; i < n; ++i) grey[i] = rgb[(done + i) * 3];
        cmsDoTransform(handles_->transform, grey.data(), rgb + done * 3,
                       static_cast<cmsUInt32Number>(n));
        done += n;
    }
}

const std::vector<std::uint8_t>& SrgbProfile() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b;
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        // The first call, without a buffer, only asks for the size; the second fills the bytes. If
        // either fails the result is empty, and stays so for later calls, because the static is
        // set once.
        if (p && cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
            b.resize(size);
            if (!cmsSaveProfileToMem(p, b.data(), &size)) b.clear();
        }
        if (p) cmsCloseProfile(p);
        return b;
    }();
    return bytes;
}

bool IsSrgbProfile(std::span<const std::uint8_t> icc, int tolerance) {
    const std::unique_ptr<ToSrgb> t = ToSrgb::FromProfile(icc, nullptr);
    // A grey profile is not sRGB, however it maps its greys.
    if (!t || t->Grey()) return false;
    // The corners of the RGB cube, greys and a few mixed colours.
    std::vector<std::uint8_t> probe;
    for (int r : {0, 64, 128, 200, 255})
        for (int g : {0, 64, 128, 200, 255})
            for (int b : {0, 64, 128, 200, 255})
                probe.insert(probe.end(),
                             {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                              static_cast<std::uint8_t>(b)});
    // Convert overwrites its input, so the 125 test colours (5 levels for each of 3 channels, 375
    // bytes) are kept apart for comparing.
    std::vector<std::uint8_t> converted = probe;
    t->Convert(converted.data(), converted.size() / 3);
    for (std::size_t i = 0; i < probe.size(); ++i)
        if (std::abs(int{converted[i]} - int{probe[i]}) > tolerance) return false;
    return true;
}

}  // namespace korva::imaging::colour
