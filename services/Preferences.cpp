/*
 * Keeps the game's settings and counters as plain fields in memory, backed by the engine's
 * key-value store. One table ties each of these fields to its store key and default, and Load and
 * Save copy between store and fields by walking it. Instance makes the object on first use in an
 * engine run, and the constructor loads at once, so callers find the fields filled. A changed
 * field stays in memory until Save, except that MoveToNextWorld writes the world index itself. The
 * values at the end have no field: their getters and setters go to the store on each call.
 */
#include "services/Preferences.h"

#include <algorithm>
#include <limits>
#include <variant>
#include <vector>

#include "engine/Engine.h"

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
// The lower bound of the float range is written as -kFloatMax, because
// numeric_limits<float>::min() is the smallest positive normal value, not the most negative one.
constexpr float kFloatMax = std::numeric_limits<float>::max();
// 86,400 seconds, the upper limit for bonus_timed_delay.
constexpr int32_t kDaySeconds = 24 * 60 * 60;

// One stored value: its key, the field it loads into, the default while the key is absent, and the range a
// stored value must lie in to be taken (outside it the default applies, with one log line). Values nothing
// reads take any int or any finite float; counters stop short of overflowing when they are incremented.
struct IntRow {
    const char* key;
    // A pointer to member names the field without an object, so one shared table serves whichever
    // Preferences object Load or Save runs on.
    int32_t Preferences::*field;
    int32_t fallback, min, max;
};
struct FloatRow {
    const char* key;
    float Preferences::*field;
    float fallback;
};
// Text carries no range; Load checks only that the stored entry is a string.
struct TextRow {
    const char* key;
    std::string Preferences::*field;
    const char* fallback;
};
using Row = std::variant<IntRow, FloatRow, TextRow>;

// These three helpers name the row type outright, so a table line cannot land in the wrong variant
// alternative through a numeric conversion.
Row Whole(const char* key, int32_t Preferences::*field, int32_t fallback, int32_t min, int32_t max) {
    return IntRow{key, field, fallback, min, max};
}
Row Real(const char* key, float Preferences::*field, float fallback) {
    return FloatRow{key, field, fallback};
}
Row Text(const char* key, std::string Preferences::*field, const char* fallback) {
    return TextRow{key, field, fallback};
}

// Every field, in declaration order: Load and Save walk this table.
const std::vector<Row>& Rows() {
    // Built once, on the first call, and then shared. A field without a row here is neither loaded
    // nor saved. The quoted keys are what existing saves hold, so changing one makes the old value
    // unreachable and the default apply. Some differ from their field's name: "bonus_golden_tree"
    // fills bonusGoldenTree, and "Is_Persistent_Version_1_5" fills _isApplyFirebaseAbTesting. The
    // upper limit kIntMax - 1 leaves room for one increment after loading: a stored session_count
    // of 2147483647 is refused and reads as 0, while 2147483646 is taken and can still go up by
    // one.
    static const std::vector<Row> rows = {
        Whole("rating_display_1", &Preferences::rating_display_1, 70, kIntMin, kIntMax),
        Whole("rating_display_2", &Preferences::rating_display_2, 80, kIntMin, kIntMax),
        Whole("rating_display_3", &Preferences::rating_display_3, 90, kIntMin, kIntMax),
        Whole("rating_time_delay", &Preferences::rating_time_delay, 1200, kIntMin, kIntMax),
        Whole("rating_frequency", &Preferences::rating_frequency, 8, kIntMin, kIntMax),
        Whole("inter_pause_after_RV", &Preferences::inter_pause_after_RV, 120, kIntMin, kIntMax),
        Whole("interstital_levelup", &Preferences::interstital_levelup, 1, kIntMin, kIntMax),
        Whole("interstitial_frequency", &Preferences::interstitial_frequency, 90, kIntMin, kIntMax),
        Whole("interstitial_first_delay", &Preferences::interstitial_first_delay, 120, kIntMin, kIntMax),
        Whole("interstitial_first_level", &Preferences::interstitial_first_level, 1, kIntMin, kIntMax),
        Whole("rewarded_count", &Preferences::rewarded_count, 0, kIntMin, kIntMax),
        Real("game_life_time", &Preferences::game_life_time, 0.0f),
        Real("rating_life_time", &Preferences::rating_life_time, 0.0f),
        Whole("upgrade_time_seconds", &Preferences::upgrade_time_seconds, 120, kIntMin, kIntMax),
        Whole("like_game", &Preferences::like_game, 0, kIntMin, kIntMax),
        Whole("rate_game", &Preferences::rate_game, 0, kIntMin, kIntMax),
        Whole("gdpr_accepted", &Preferences::gdpr_accepted, 0, 0, 1),
        Text("launch_date", &Preferences::launch_date, ""),
        Text("rate_date", &Preferences::rate_date, ""),
        Whole("session_count", &Preferences::session_count, 0, 0, kIntMax - 1),
        Whole("bonus_permanent_double", &Preferences::bonus_permanent_double, 0, kIntMin, kIntMax),
        Whole("bonus_timed_loop", &Preferences::bonus_timed_loop, 0, kIntMin, kIntMax),
        Whole("bonus_timed_frequency", &Preferences::bonus_timed_frequency, 30, kIntMin, kIntMax),
        Whole("bonus_timed_delay", &Preferences::bonus_timed_delay, 120, 0, kDaySeconds),
        Whole("bonus_golden_tree", &Preferences::bonusGoldenTree, 0, kIntMin, kIntMax),
        Whole("bonus_speed", &Preferences::bonus_speed, 0, kIntMin, kIntMax),
        Whole("hyper_causal_mode", &Preferences::hyper_causal_mode, 1, kIntMin, kIntMax),
        Whole("idle_mode", &Preferences::idle_mode, 1, kIntMin, kIntMax),
        Whole("environment_selection", &Preferences::environment_selection, 0, kIntMin, kIntMax),
        Whole("smart_game_fast", &Preferences::smart_game_fast, 1, kIntMin, kIntMax),
        Whole("is_sound_add", &Preferences::is_sound_add, 1, kIntMin, kIntMax),
        Whole("use_super_lumberjack", &Preferences::use_super_lumberjack, 1, kIntMin, kIntMax),
        Whole("booster_permanent_state", &Preferences::booster_permanent_state, 0, 0, kIntMax - 1),
        Whole("Is_Persistent_Version_1_5", &Preferences::_isApplyFirebaseAbTesting, 0, kIntMin, kIntMax),
        Whole("isUserFirebaseUpdated", &Preferences::isUserFirebaseUpdated, 0, kIntMin, kIntMax),
        Whole("isOneTimeDataSet", &Preferences::isOneTimeDataSet, 0, kIntMin, kIntMax),
        Whole("simplified_ui_game", &Preferences::simplified_ui_game, 1, kIntMin, kIntMax),
        Whole("female_characters", &Preferences::female_characters, 0, kIntMin, kIntMax),
        Whole("tree_cut_hits", &Preferences::tree_cut_hits, 9, kIntMin, kIntMax),
        Real("UnlockPercentage", &Preferences::unlock_percentage, 10.0f),
        Whole("_isShowGemClaimButton", &Preferences::_isShowGemClaimButton, 0, kIntMin, kIntMax),
        Whole("_vip_bonus", &Preferences::_vip_bonus, 0, kIntMin, kIntMax),
        Whole("_gem_Reward", &Preferences::_gem_Reward, 30, kIntMin, kIntMax),
        Whole("_vip_time_frequency", &Preferences::_vip_time_frequency, 60, kIntMin, kIntMax),
        Whole("_machines_index", &Preferences::_machines_index, 1, kIntMin, kIntMax),
        Whole("_max_lumberjacks", &Preferences::_max_lumberjacks, 5, kIntMin, kIntMax),
        Whole("_max_storage_loaders", &Preferences::_max_storage_loaders, 17, kIntMin, kIntMax),
        Real("prestige_bonus_percentage", &Preferences::prestige_bonus_percentage, 4.0f),
        Text("dailyRewardOrder", &Preferences::dailyRewardOrder, "3,5,2,1,4,0,6"),
        Whole("is_manual_tree_new_design", &Preferences::is_manual_tree_new_design, 1, kIntMin, kIntMax),
        Whole("is_new_android_review", &Preferences::is_new_android_review, 0, kIntMin, kIntMax),
        Whole("is_hint_text", &Preferences::is_hint_text, 1, kIntMin, kIntMax),
        Whole("is_ShinnyEffectOnAdsButton", &Preferences::is_ShinnyEffectOnAdsButton, 0, kIntMin, kIntMax),
        Whole("world_index", &Preferences::world_index, 0, 0, Preferences::kMaxWorldIndex),
        Whole("next_world_total_procedures", &Preferences::next_world_total_procedures, 10, kIntMin, kIntMax),
        Whole("is_smart_tutorial", &Preferences::is_smart_tutorial, 0, kIntMin, kIntMax),
        Whole("is_free_gems_timer_card_active", &Preferences::is_free_gems_timer_card_active, 0, kIntMin,
              kIntMax),
        Whole("bonus_vip_min", &Preferences::bonus_vip_min, 1, kIntMin, kIntMax),
        Whole("bonus_vip_max", &Preferences::bonus_vip_max, 3, kIntMin, kIntMax),
        Text("upgrade_time_procedures_based", &Preferences::upgrade_time_procedures_based,
             "30,40,50,60,70,80,90,100,110,120"),
        Whole("is_offline_earning_active", &Preferences::is_offline_earning_active, 1, kIntMin, kIntMax),
        Whole("resource_management", &Preferences::resource_management, 0, kIntMin, kIntMax),
        Whole("level_up_bonus_multiplier", &Preferences::level_up_bonus_multiplier, 70, kIntMin, kIntMax),
        Whole("is_Limited_offer_active", &Preferences::is_Limited_offer_active, 1, kIntMin, kIntMax),
        Real("offline_max_limit_hours", &Preferences::offline_max_limit_hours, 10.0f),
        Real("offline_per_min_factor", &Preferences::offline_per_min_factor, 15.0f),
    };
    return rows;
}

// A process-wide holder per engine run, so a new run starts from the store alone.
struct Slot {
    // Null until the first Instance call of the run.
    std::unique_ptr<Preferences> preferences;
};

}  // namespace

Preferences& Preferences::Instance() {
    engine::Engine& eng = engine::Engine::Current();
    Slot& slot = eng.ProcessWide<Slot>();
    // Only the first call constructs, and so reads the whole table; later calls return the same
    // object with whatever unsaved changes its fields hold.
    if (!slot.preferences) slot.preferences = std::make_unique<Preferences>(eng.prefs());
    return *slot.preferences;
}

Preferences::Preferences(engine::PlayerPrefs& prefs) : prefs_(prefs) {
    Load();
}

// Overwrites every field in the table, so changes not yet saved are lost. A refused value does not
// stop the walk: a stored gdpr_accepted of 2 lies outside 0 to 1, gives 0, and the next row is
// read as usual.
void Preferences::Load() {
    for (const Row& row : Rows()) {
        if (const auto* r = std::get_if<IntRow>(&row)) {
            // The arrow binds tighter than the member-pointer operator, so this reads as
            // this->*(r->field).
            this->*r->field = prefs_.GetIntInRange(r->key, r->fallback, r->min, r->max);
        } else if (const auto* f = std::get_if<FloatRow>(&row)) {
            this->*f->field = prefs_.GetFloatInRange(f->key, f->fallback, -kFloatMax, kFloatMax);
        } else {
            const auto& t = std::get<TextRow>(row);
            // The integer and float reads are given their limits and default in one call; text has
            // no such call here, so a wrong type is reported separately. An absent key gives an
            // empty entry and goes unreported, since having no value yet is normal.
            if (auto e = prefs_.Entry(t.key); e && e->type != engine::PrefType::String)
                prefs_.ReportRejected(t.key, "not a text");
            this->*t.field = prefs_.GetString(t.key, t.fallback);
        }
    }
}

// Writes every row, including fields still at their default. After one Save those keys exist, so a
// default changed later in the table no longer reaches that player. Ranges are not checked here:
// an out-of-range field is stored as it is and replaced by the default at the next Load.
void Preferences::Save() {
    for (const Row& row : Rows()) {
        if (const auto* r = std::get_if<IntRow>(&row))
            prefs_.SetInt(r->key, this->*r->field);
        else if (const auto* f = std::get_if<FloatRow>(&row))
            prefs_.SetFloat(f->key, this->*f->field);
        else
            prefs_.SetString(std::get<TextRow>(row).key, this->*std::get<TextRow>(row).field);
    }
    // One flush after the whole table instead of one per row.
    prefs_.Save();
}

// Empties the whole store, including keys outside the table such as "UnlockTime". Load has to come
// after the deletion: it puts the defaults into the fields, whereas old values left in memory
// would be written back by the next Save.
void Preferences::Reset() {
    prefs_.DeleteAll();
    prefs_.Save();
    Load();
}

void Preferences::MoveToNextWorld() {
    // In the last world the index stays at kMaxWorldIndex, which also keeps it within the range
    // Load accepts.
    world_index = std::min(world_index + 1, kMaxWorldIndex);
    // Writes this one key without flushing the store; other changed fields still wait for Save.
    prefs_.SetInt("world_index", world_index);
}

// Reads the store on every call, as do the getters below. Load and Save do not touch these keys,
// and a setter's value is seen by the next getter call without Save, though the setters do not
// flush.
float Preferences::UnlockTime() const {
    return prefs_.GetFloatInRange("UnlockTime", 0.0f, -kFloatMax, kFloatMax);
}
void Preferences::SetUnlockTime(float v) {
    prefs_.SetFloat("UnlockTime", v);
}
int32_t Preferences::BonusSuperLumberJacks() const {
    return prefs_.GetIntInRange("BonusSuperLumberJacks", 0, kIntMin, kIntMax);
}
void Preferences::SetBonusSuperLumberJacks(int32_t v) {
    prefs_.SetInt("BonusSuperLumberJacks", v);
}
int32_t Preferences::CanHireMore() const {
    return prefs_.GetIntInRange("CanHireMore", 0, kIntMin, kIntMax);
}
void Preferences::SetCanHireMore(int32_t v) {
    prefs_.SetInt("CanHireMore", v);
}
// A different key from the table's "is_free_gems_timer_card_active", so this value and that field
// change independently.
int32_t Preferences::IsFreeGemsTimerCardActive() const {
    return prefs_.GetIntInRange("IsFreeGemsTimerCardActive", 0, kIntMin, kIntMax);
}
void Preferences::SetIsFreeGemsTimerCardActive(int32_t v) {
    prefs_.SetInt("IsFreeGemsTimerCardActive", v);
}
int32_t Preferences::FreeGemsTimer() const {
    // The free-gems timer keeps a float under the same key and deletes it before reading this; a float found
    // here reads as the default, like any value of another type.
    constexpr int32_t kWeekMinutes = 7 * 24 * 60;
    // The limit is 10,080, a week in minutes. A stored 0 or 10,081 is out of range and reads as 1,
    // so callers never get zero or a negative number.
    return prefs_.GetIntInRange("FreeGemsTimer", 1, 1, kWeekMinutes);
}
// Stores the value unchecked; the range applies on reading, so after setting 0 the getter returns
// 1.
void Preferences::SetFreeGemsTimer(int32_t v) {
    prefs_.SetInt("FreeGemsTimer", v);
}
