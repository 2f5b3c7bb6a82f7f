// The route's two save forms: the route file (".ahr": the version word and the serialised
// route) and the block inside the convoy's save record.

#include <cstring>
#include <vector>

#include "Base/ArchiveFile.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Synchronisation/SaveFile.h"

namespace {
// The first save versions that carry the current station, the repair and equipment figures,
// the profit figures, the re-equip flag, the last-payment figures, and no longer the two
// spare words.
constexpr uint32_t kVersionCurrent = 1046;
// Load reads the repair and re-equip cost pairs, the last battle time and the running costs only
// from this version on.
constexpr uint32_t kVersionCosts = 1033;
constexpr uint32_t kVersionProfit = 1034;
constexpr uint32_t kVersionReequip = 1044;
constexpr uint32_t kVersionPayments = 1074;
// Versions below this one carry two spare words after the last traded station; Load reads them and
// throws them away.
constexpr uint32_t kVersionNoSpare = 1067;
// No route file is larger than a route of 255 stations.
constexpr int kMaxFileBytes = 4 + 7 + 255 * static_cast<int>(CAutoTradeStation::kBytes);

// Any byte other than 0 or 1 throws with kLineFlag, so a damaged block is refused instead of being
// read as true.
bool ReadFlag(MemStream& stream) {
  const uint8_t flag = stream.ReadU8();
  if (flag > 1) throw CLoadExeption(CAutoTradeLogic::kSource, CAutoTradeLogic::kLineFlag);
  return flag != 0;
}
}  // namespace

// Route layout: count, capacity (the array size, which may be above the count), goods mask,
// current station, then count stations of kBytes each. These are the 7 header bytes that
// kMaxFileBytes counts after the version word.
void CAutoTradeLogic::SerializeRoute(MemStream& stream) const {
  stream.WriteU8(m_nCount);
  stream.WriteU8(GetCapacity());
  stream.WriteU32(m_nGoodsMask);
  stream.WriteU8(m_nCurrent);
  for (uint8_t i = 0; i < m_nCount; ++i) m_Stations[i]->Serialize(stream);
}

// The old stations are dropped first, so a throw part-way leaves only what was read so far.
void CAutoTradeLogic::DeserializeRoute(MemStream& stream, uint32_t version) {
  DeleteStations();
  const uint8_t count = stream.ReadU8();
  const uint8_t capacity = stream.ReadU8();
  m_nGoodsMask = stream.ReadU32();
  // Older versions have no current-station byte; the route then has no current station.
  m_nCurrent = version >= kVersionCurrent ? stream.ReadU8() : kNone;
  if (count > capacity) throw CLoadExeption(kSource, kLineCount);
  stream.CheckSize(size_t{count} * CAutoTradeStation::kBytes);
  // Slots from count up to capacity stay null and give AddStation room to add stations without
  // growing the array.
  m_Stations.resize(capacity);
  for (uint8_t i = 0; i < count; ++i) {
    auto station = std::make_unique<CAutoTradeStation>();
    station->Deserialize(stream, version);
    m_Stations[i] = std::move(station);
    // The count grows with each station that was fully read, so it never covers a null slot, even
    // when a later station throws.
    m_nCount = static_cast<uint8_t>(i + 1);
  }
}

// The file is the version word kFileVersion followed by the serialised route, built in memory and
// then written over any existing file.
bool CAutoTradeLogic::WriteRouteFile(const std::string& path) const {
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([this](MemStream& stream) {
    stream.WriteU32(kFileVersion);
    SerializeRoute(stream);
  });
  return WriteFileReplacing(path, bytes);
}

int32_t CAutoTradeLogic::ReadRouteFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  {
    CArchiveFile file;
    if (!file.Open(path.c_str())) return kReadFailed;
    const int length = file.GetLength();
    // A file must hold at least the version word and no more than a route of 255 stations.
    if (length < 4 || length > kMaxFileBytes) return kReadFailed;
    bytes.resize(static_cast<size_t>(length));
    if (file.Read(bytes.data(), length) != length) return kReadFailed;
  }
  // Only the version word is read here; a file of any other version is refused whole.
  MemStream head(bytes.data(), 4);
  const uint32_t version = head.ReadU32();
  if (version != kFileVersion) return kReadFailed;
  // The route is read into a fresh one and taken only whole, so a damaged file leaves this
  // route as it was.
  CAutoTradeLogic fresh(m_hConvoy);
  try {
    MemStream stream(bytes.data() + 4, bytes.size() - 4);
    fresh.DeserializeRoute(stream, version);
  } catch (const CLoadExeption&) {
    return kReadFailed;
  }

  // The route that was read is then cleaned: stations whose town is gone or not known are dropped,
  // and office orders at towns without a player office become automatic trade. Either change gives
  // kReadChanged.
  int32_t result = kReadUnchanged;
  IShipTraders* traders = ShipTraders();
  const CHaendlerHandle player = traders ? traders->GetPlayerHandle() : CHaendlerHandle();
  // i moves on only when the station is kept, because RemoveStation shifts the next station into
  // slot i.
  for (uint8_t i = 0; i < fresh.m_nCount;) {
    CAutoTradeStation& station = *fresh.m_Stations[i];
    const CStadt* town = station.GetTown().Get();
    if (!town || !town->IsKnown()) {
      fresh.RemoveStation(i);
      result = kReadChanged;
      continue;
    }
    // Without a player office in the town, an order that loads from an office or unloads into one
    // has nothing to act on.
    if (!FindKontor(player, station.GetTown())) {
      for (uint8_t g = 0; g < CAutoTradeStation::kGoods; ++g) {
        if (station.GetGoodState(g) != AUTOTRADE_GOOD_ORDERED) continue;
        int16_t amount = 0;
        int32_t price = 0;
        if (station.GetOrder(g, CAutoTradeStation::kLoad, amount, price) == CAutoTradeStation::ORDER_FROM_OFFICE ||
            station.GetOrder(g, CAutoTradeStation::kUnload, amount, price) == CAutoTradeStation::ORDER_TO_OFFICE) {
          station.SetGoodState(g, AUTOTRADE_GOOD_AUTOMATIC, fresh.m_nGoodsMask);
          // The player is told that the route is not the one he saved.
          result = kReadChanged;
        }
      }
    }
    ++i;
  }
  // The swap gives this route the cleaned stations and their capacity; the old stations are
  // destroyed with fresh on return. The current station is unset because station indices may have
  // shifted.
  m_Stations.swap(fresh.m_Stations);
  m_nCount = fresh.m_nCount;
  m_nGoodsMask = fresh.m_nGoodsMask;
  m_nCurrent = kNone;
  return result;
}

// Returns ReadRouteFile's result as it is. A failed read also switches the route off, even though
// the failed read leaves the stations unchanged.
int32_t CAutoTradeLogic::LoadRouteFile(const std::string& path) {
  const int32_t result = ReadRouteFile(path);
  if (result != kReadUnchanged) {
    m_bActive = false;
    m_nState = AUTOTRADE_STATE_OFF;
  }
  return result;
}

// The field order must match Load's reads at the newest version; each field Load reads only from
// some version on sits after every field read unconditionally.
void CAutoTradeLogic::Save(MemStream& stream) const {
  SerializeRoute(stream);
  stream.WriteU32(m_hConvoy.GetValue());
  stream.WriteU8(m_bActive ? 1 : 0);
  stream.WriteU32(m_nState);
  for (const auto& figure : m_aiTrip) {
    stream.WriteI32(figure[kCurrent]);
    stream.WriteI32(figure[kPrevious]);
  }
  for (int16_t fill : m_anBestFill) stream.WriteI16(fill);
  for (CStadtHandle town : m_ahBestFillTown) stream.WriteU32(town.GetValue());
  for (uint8_t visits : m_anVisits) stream.WriteU8(visits);
  stream.WriteU32(m_nTripClock);
  stream.WriteU8(m_nLastTraded);
  stream.WriteU8(m_bStatisticsValid ? 1 : 0);
  for (int32_t cost : m_aiRepairCost) stream.WriteI32(cost);
  for (int32_t cost : m_aiReequipCost) stream.WriteI32(cost);
  stream.WriteI32(m_iLastBattle);
  stream.WriteI32(m_iRunningCosts);
  stream.WriteI32(m_iProfitPerDay);
  stream.WriteI32(m_iClosedTicks);
  stream.WriteU8(m_bReequip ? 1 : 0);
  stream.WriteI32(m_iLastRepairTime);
  stream.WriteI32(m_iLastReequipTime);
  stream.WriteI32(m_iLastRepairAmount);
  stream.WriteI32(m_iLastReequipAmount);
}

// Fields that older versions lack keep the defaults set here (current station, state, re-equip
// flag) or whatever this object already held.
void CAutoTradeLogic::Load(MemStream& stream, uint32_t version) {
  DeleteStations();
  m_bActive = false;
  // m_bActive is cleared first, so SetActive sees a route that was not running and posts no stop
  // message. It still fully resets the statistics and sets the state to off.
  SetActive(false, 0);
  m_nCurrent = kNone;
  m_nState = AUTOTRADE_STATE_OFF;
  m_bReequip = false;
  DeserializeRoute(stream, version);
  // A current station is valid only below the station count just read.
  if (m_nCurrent != kNone && m_nCurrent >= m_nCount) throw CLoadExeption(kSource, kLineCurrent);
  // The block belongs to this convoy's record; another convoy's handle is damage.
  const uint32_t convoy = stream.ReadU32();
  if (convoy != m_hConvoy.GetValue()) throw CLoadExeption(kSource, kLineConvoy);
  m_bActive = ReadFlag(stream);
  m_nState = stream.ReadU32();
  // States run from 0 to 6 (AUTOTRADE_STATE_WAIT_REPAIR); anything higher is damage.
  if (m_nState > AUTOTRADE_STATE_WAIT_REPAIR) throw CLoadExeption(kSource, kLineState);
  for (auto& figure : m_aiTrip) {
    figure[kCurrent] = stream.ReadI32();
    figure[kPrevious] = stream.ReadI32();
  }
  for (int16_t& fill : m_anBestFill) fill = stream.ReadI16();
  for (CStadtHandle& town : m_ahBestFillTown) town = CStadtHandle(stream.ReadU32());
  for (uint8_t& visits : m_anVisits) visits = stream.ReadU8();
  m_nTripClock = stream.ReadU32();
  m_nLastTraded = stream.ReadU8();
  if (version < kVersionNoSpare) {
    stream.ReadU32();
    stream.ReadU32();
  }
  m_bStatisticsValid = ReadFlag(stream);
  if (version >= kVersionCosts) {
    for (int32_t& cost : m_aiRepairCost) cost = stream.ReadI32();
    for (int32_t& cost : m_aiReequipCost) cost = stream.ReadI32();
    m_iLastBattle = stream.ReadI32();
    m_iRunningCosts = stream.ReadI32();
  }
  if (version >= kVersionProfit) {
    m_iProfitPerDay = stream.ReadI32();
    m_iClosedTicks = stream.ReadI32();
  }
  if (version >= kVersionReequip) m_bReequip = ReadFlag(stream);
  if (version >= kVersionPayments) {
    m_iLastRepairTime = stream.ReadI32();
    m_iLastReequipTime = stream.ReadI32();
    m_iLastRepairAmount = stream.ReadI32();
    m_iLastReequipAmount = stream.ReadI32();
  }
}
