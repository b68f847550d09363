/*
 * Turns the rewards JSON into a checked RewardsData. ParseRewards makes a Parser for a single
 * file, and Parse reads the offers first, because the loop's indices and the video list are both
 * checked against them. While an offer is read, the names of all the objects it will add are
 * claimed against the scene's names and those of earlier offers. The first failed check throws a
 * ContentError, so no partly filled data reaches the caller.
 */
#include "scenes/RewardsData.h"

#include "scenes/ContentReader.h"

namespace scenes {
namespace {

using namespace reader;
using Ads_Integration::RewardType;

// The sprite is required even where the colour matters most; without a colour the picture keeps
// the struct's opaque white.
OfferPictureData ReadPicture(const json& j, const Where& w) {
    ExpectObject(j, w, {"sprite", "color"});
    OfferPictureData p;
    p.sprite = ReadName(Need(j, w, "sprite"), w.Field("sprite"));
    if (const json* c = Find(j, "color")) {
        float v[4];
        ReadRgba(*c, w.Field("color"), v);
        p.color = {v[0], v[1], v[2], v[3]};
    }
    return p;
}

std::string ReadText(const json& j, const Where& w) {
    std::string text = ReadName(j, w);
    // size() counts bytes, so text with accented letters in UTF-8 reaches the limit before it has
    // 200 characters.
    if (text.size() > kMaxOfferText) w.Fail("longer than " + std::to_string(kMaxOfferText) + " bytes");
    return text;
}

// A reward passes two gates: its name must be known to RewardTypeFromName, and it must not be one
// of the two that are paid elsewhere. The optional is dereferenced straight after the first gate,
// which relies on Fail throwing and not returning.
RewardType ReadReward(const json& j, const Where& w) {
    const std::string name = ReadString(j, w);
    const std::optional<RewardType> type = Ads_Integration::RewardTypeFromName(name);
    if (!type) w.Fail("\"" + name + "\" is no reward (FreeGems, VipBonus)");
    if (*type == RewardType::PermanentEarning)
        w.Fail("the earning doubler has its own button (" + std::string(kPermanentEarningButton) +
               "), whose steps an offer would skip");
    if (*type == RewardType::LevelUpX5Bonus)
        w.Fail(
            "the level-up bonus is paid through the level-up panel, which works it out when it opens; an "
            "offer would pay a stale one");
    return *type;
}

// Serves one parse of one file: names_ fills up as offers are read, so a second Parse on the same
// instance would refuse names seen in the first.
class Parser {
  public:
    Parser(std::string_view file, const std::set<std::string, std::less<>>& sceneNames)
        : top_(file), sceneNames_(sceneNames) {}

    RewardsData Parse(const json& root) {
        ExpectObject(root, top_, {"about", "videoList", "offers", "inLoop"});
        if (const json* about = Find(root, "about")) ReadString(*about, top_.Field("about"));
        RewardsData data;

        const Where ow = top_.Field("offers");
        const json& offers = ReadArray(Need(root, top_, "offers"), ow, kMaxBonusOffers);
        if (offers.empty()) ow.Fail("empty (the scheduler needs at least one offer)");
        // Offers keep their file order, so an index in "inLoop" means the same entry in the file
        // and in data.offers.
        for (size_t i = 0; i < offers.size(); ++i) data.offers.push_back(ReadOffer(offers[i], ow.Item(i)));

        const Where lw = top_.Field("inLoop");
        const json& loop = ReadArray(Need(root, top_, "inLoop"), lw, kMaxOfferLoop);
        if (loop.empty()) lw.Fail("empty (the scheduler would never offer anything)");
        for (size_t i = 0; i < loop.size(); ++i) {
            // The range here is only coarse; the comparison with the real number of offers below
            // decides. With three offers, 2 is accepted and 3 refused.
            const int index = ReadInt(loop[i], lw.Item(i), 0, static_cast<long long>(kMaxBonusOffers));
            if (static_cast<size_t>(index) >= data.offers.size())
                lw.Item(i).Fail("offer " + std::to_string(index) + " does not exist (there are " +
                                std::to_string(data.offers.size()) + ")");
            data.inLoop.push_back(static_cast<size_t>(index));
        }

        const Where vw = top_.Field("videoList");
        // Room for every offer plus the three fixed buttons. As a name may be listed only once, no
        // longer list could be valid.
        const json& list = ReadArray(Need(root, top_, "videoList"), vw, kMaxBonusOffers + 3);
        std::set<std::string, std::less<>> listed;
        for (size_t i = 0; i < list.size(); ++i) {
            const Where iw = vw.Item(i);
            std::string name = ReadName(list[i], iw);
            if (!IsVideoButton(name, data))
                iw.Fail("\"" + name + "\" is no rewarded-video button (" + std::string(kLevelUpVideoButton) +
                        ", " + std::string(kVideoGemsButton) + ", " + std::string(kPermanentEarningButton) +
                        " or an offer)");
            // The set stores its own copy, so the name can still be moved into the list below.
            if (!listed.insert(name).second) iw.Fail("\"" + name + "\" is listed twice");
            data.videoList.push_back(std::move(name));
        }
        return data;
    }

  private:
    // Until the name is known an error can only give the position in the array; from then on `w`
    // names the offer itself. That is why the node's type is tested by hand before ExpectObject
    // runs with `w`.
    BonusOfferData ReadOffer(const json& node, const Where& at) {
        if (!node.is_object()) at.Fail(std::string("expected an object, found ") + node.type_name());
        BonusOfferData o;
        o.name = ReadName(Need(node, at, "name"), at.Field("name"));
        const Where w = top_.Owner("offer \"" + o.name + "\"");
        ExpectObject(node, w,
                     {"name", "reward", "size", "picture", "fill", "title", "caption", "textColor",
                      "timeToFillAmount"});
        // All four names are claimed, not just the button's: an offer "Gift" takes "GiftFill", so
        // another offer called "GiftFill" is refused.
        for (const std::string& n : OfferObjectNames(o)) Claim(n, w.Field("name"));
        o.reward = ReadReward(Need(node, w, "reward"), w.Field("reward"));
        float size[2];
        ReadNumbers(Need(node, w, "size"), w.Field("size"), 2, kMaxUiLength, "reference units", size);
        if (!(size[0] > 0.0f && size[1] > 0.0f)) w.Field("size").Fail("every extent must be above 0");
        o.size = {size[0], size[1]};
        o.picture = ReadPicture(Need(node, w, "picture"), w.Field("picture"));
        o.fill = ReadPicture(Need(node, w, "fill"), w.Field("fill"));
        o.title = ReadText(Need(node, w, "title"), w.Field("title"));
        o.caption = ReadText(Need(node, w, "caption"), w.Field("caption"));
        if (const json* c = Find(node, "textColor")) {
            float v[4];
            ReadRgba(*c, w.Field("textColor"), v);
            o.textColor = {v[0], v[1], v[2], v[3]};
        }
        if (const json* t = Find(node, "timeToFillAmount"))
            o.timeToFillAmount =
                ReadFloat(*t, w.Field("timeToFillAmount"), kMinOfferSeconds, kMaxOfferSeconds);
        return o;
    }

    // An offer counts by its button's name alone; its fill, title and caption objects are not
    // video buttons. Needs data.offers to be complete.
    static bool IsVideoButton(std::string_view name, const RewardsData& data) {
        if (name == kLevelUpVideoButton || name == kVideoGemsButton || name == kPermanentEarningButton)
            return true;
        for (const BonusOfferData& o : data.offers)
            if (o.name == name) return true;
        return false;
    }

    void Claim(const std::string& name, const Where& w) {
        if (sceneNames_.count(name) != 0)
            w.Fail("the name \"" + name + "\" is already used by an object of the scene");
        if (!names_.insert(name).second) w.Fail("the name \"" + name + "\" is used twice");
    }

    Where top_;
    // Held by reference, so the caller's set must outlive the parser.
    const std::set<std::string, std::less<>>& sceneNames_;
    std::set<std::string, std::less<>> names_;
};

}  // namespace

// An offer "Gift" gives "Gift", "GiftFill", "GiftTitle" and "GiftCaption". The parser claims
// exactly this list, so a further object per offer must be added here to be covered by the check
// for clashing names.
std::vector<std::string> OfferObjectNames(const BonusOfferData& offer) {
    return {offer.name, offer.name + "Fill", offer.name + "Title", offer.name + "Caption"};
}

RewardsData ParseRewards(std::string_view jsonText, std::string_view fileName,
                         const std::set<std::string, std::less<>>& sceneNames) {
    // Both the parser and the parsed JSON are temporaries that last until this statement ends, and
    // the result holds its own strings. The default empty set also lives long enough, until the
    // caller's full expression ends.
    return Parser(fileName, sceneNames).Parse(ParseJson(jsonText, fileName));
}

}  // namespace scenes
