/*
 * Connects the captain records to the rest of the game through one shared services object.
 * Connecting installs the world's captain table and points the world, ship and name seams at this
 * object. Each call then resolves its captain handle and forwards to the CCaptain record. A handle
 * that resolves to no record gets a neutral answer or no action. Disconnect undoes Connect's steps
 * in reverse order.
 */
#include "Simulation/CaptainServices.h"

#include <ostream>

#include "Simulation/Captain.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
CCaptainServices g_Services;

// The component's start and stop run Connect and Disconnect; the flag only keeps the
// registration's result.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "Captains: Convoys");

CCaptain* Captain(CCaptainHandle captain) { return captain.Get(); }
}  // namespace

CCaptainServices& GetCaptainServices() { return g_Services; }

// The table is installed before any seam points here.
void CCaptainServices::Connect() {
  GetWelt().Captains().Install<CCaptainTable>(uint16_t{32});
  GetWorldServices().captains = this;
  ConnectShipSeam<IShipCaptains>(&SShipSeams::captains, this);
  GetNameSeams().captains = this;
}

// Each seam is cleared only while it still points at this object, so a provider installed since
// stays in place; the table goes last.
void CCaptainServices::Disconnect() {
  if (GetNameSeams().captains == this) GetNameSeams().captains = nullptr;
  DisconnectShipSeam<IShipCaptains>(&SShipSeams::captains, this);
  if (GetWorldServices().captains == this) GetWorldServices().captains = nullptr;
  GetWelt().Captains().Uninstall();
}

// ---------------------------------------------------------------------------------------
// IWorldCaptains

int32_t CCaptainServices::GetWages(CCaptainHandle captain) {
  const CCaptain* c = Captain(captain);
  return c ? c->GetWages() : 0;
}

// Names are always drawn for the nation; the resulting record or null is dropped.
void CCaptainServices::CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation) {
  ::CreateTavernCaptain(town, skillPoints, nation, CCaptain::kDrawNames);
}

// ---------------------------------------------------------------------------------------
// IShipCaptains

bool CCaptainServices::Exists(CCaptainHandle captain) const { return Captain(captain) != nullptr; }

CConvoyHandle CCaptainServices::GetConvoy(CCaptainHandle captain) const {
  const CCaptain* c = Captain(captain);
  return c ? c->GetConvoyHandle() : CConvoyHandle();
}

// The whole navigation byte with the captive mark in bit 7, unlike GetSkill.
uint8_t CCaptainServices::GetFirstSkillByte(CCaptainHandle captain) const {
  const CCaptain* c = Captain(captain);
  return c ? c->GetNavigationByte() : 0;
}

void CCaptainServices::Destroy(CCaptainHandle captain) {
  if (CCaptain* c = Captain(captain)) c->Destroy();
}

CCaptainHandle CCaptainServices::CreateForConvoy(CConvoyHandle convoy) {
  const CCaptain* c = CreateConvoyCaptain(convoy);
  return c ? c->GetHandle() : CCaptainHandle();
}

void CCaptainServices::SetConvoy(CCaptainHandle captain, CConvoyHandle convoy) {
  if (CCaptain* c = Captain(captain)) c->SetConvoy(convoy);
}

// PlaceInTavern moves his existing character or makes a new one. When that leaves no live
// character (no handler, or a town that is not live and no character before), Destroy frees the
// record.
void CCaptainServices::Release(CCaptainHandle captain, CStadtHandle town) {
  CCaptain* c = Captain(captain);
  if (!c) return;
  c->PlaceInTavern(town);
  // Nobody offers him in a tavern: he has no place left.
  IWorldNpcs* npcs = GetWorldServices().npcs;
  if (!npcs || !npcs->Exists(c->GetTavernNpc())) c->Destroy();
}

// A departure trains barter, subject to its 768-tick interval.
void CCaptainServices::TrainDeparture(CCaptainHandle captain) {
  if (CCaptain* c = Captain(captain)) c->TrainBarter();
}

void CCaptainServices::TrainAtSea(CCaptainHandle captain) {
  if (CCaptain* c = Captain(captain)) c->TrainNavigation();
}

void CCaptainServices::TrainInBattle(CCaptainHandle captain) {
  if (CCaptain* c = Captain(captain)) c->TrainSkill();
}

void CCaptainServices::TakeCaptive(CCaptainHandle captain) {
  if (CCaptain* c = Captain(captain)) c->SetCaptive();
}

uint8_t CCaptainServices::GetBarterLevel(CCaptainHandle captain) const {
  const CCaptain* c = Captain(captain);
  return c ? c->GetSkill(CCaptain::CSKILL_BARTER) : 0;
}

void CCaptainServices::TakeBuccaneerName(CCaptainHandle captain, uint8_t nation) {
  if (CCaptain* c = Captain(captain)) c->TakeBuccaneerName(nation);
}

// ---------------------------------------------------------------------------------------
// INameCaptains

bool CCaptainServices::GetCaptain(CCaptainHandle captain, SCaptainNames& out) const {
  const CCaptain* c = Captain(captain);
  if (!c) return false;
  out.first = c->GetFirstName();
  out.surname = c->GetLastName();
  out.convoy = c->GetConvoyHandle();
  out.navigation = c->GetSkill(CCaptain::CSKILL_NAVIGATION);
  out.barter = c->GetSkill(CCaptain::CSKILL_BARTER);
  out.combat = c->GetSkill(CCaptain::CSKILL_COMBAT);
  return true;
}
