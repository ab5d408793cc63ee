/*
 * Holds the fixed value lists whose positions are the numbers the program exchanges, and hands out
 * references to them. ProgramList picks a list by setting id, while ProgramStyles has just the
 * one. The lists are function-local statics, built on the first call and kept until the program
 * ends, so callers may hold on to the reference.
 */
#include "camera/program_lists.h"

#include "camera/setting_ids.h"

namespace korva::camera {

const std::vector<std::string>& ProgramList(std::int32_t id) {
    // Position is meaning here: "Auto" is 1 and "100" is 5, so an entry inserted or removed in the
    // middle renumbers all that follow.
    static const std::vector<std::string> iso = {
        "-",   "Auto", "50",  "64",  "80",   "100",  "125",  "160",  "200",  "250", "320",
        "400", "500",  "640", "800", "1000", "1250", "1600", "2000", "2500", "3200"};
    static const std::vector<std::string> aperture = {
        "-",   "1.0", "1.1", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.5", "2.8", "3.2", "3.5",
        "4.0", "4.5", "5.0", "5.6", "6.3", "7.1", "8.0", "9.0", "10",  "11",  "13",  "14",  "16",
        "18",  "20",  "22",  "25",  "28",  "32",  "36",  "40",  "44",  "50",  "56",  "64"};
    static const std::vector<std::string> time = {
        "-",      "Bulb",   "30'",    "25'",     "20'",     "15'",    "13'",    "10'",    "8'",
        "6'",     "5'",     "4'",     "3'2",     "2'5",     "2",      "1'6",    "1'3",    "1'",
        "0'8",    "0'6",    "0'5",    "0'4",     "0'3",     "1/4",    "1/5",    "1/6",    "1/8",
        "1/10",   "1/13",   "1/15",   "1/20",    "1/25",    "1/30",   "1/40",   "1/50",   "1/60",
        "1/80",   "1/100",  "1/125",  "1/160",   "1/200",   "1/250",  "1/320",  "1/400",  "1/500",
        "1/640",  "1/800",  "1/1000", "1/1250",  "1/1600",  "1/2000", "1/2500", "1/3200", "1/4000",
        "1/5000", "1/6400", "1/8000", "1/10000", "1/12800", "1/16000"};
    // A real empty list, because the function returns a reference and an unknown id still needs
    // something to refer to.
    static const std::vector<std::string> none;
    switch (id) {
        case kIso:
            return iso;
        case kAperture:
            return aperture;
        case kShutterTime:
            return time;
        default:
            return none;
    }
}

const std::vector<std::string>& ProgramStyles() {
    static const std::vector<std::string> styles = {
        "Standard", "Portrait", "Landscape", "Neutral", "Faithful", "Monochrome", "User1",
        "User2",    "User3",    "PC1",       "PC2",     "PC3",      "None"};
    return styles;
}

}  // namespace korva::camera
