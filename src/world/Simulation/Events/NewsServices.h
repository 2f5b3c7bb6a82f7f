#pragma once
// Where the news of the world goes: the message book and the letter handler answer the towns',
// traders', offices' and convoys' news seams and the world's daily letter step. The component "News" connects them when the program's components
// start; Connect and Disconnect do the same for a world a test sets up itself.
// The town-state events, the loans and the offices' building event are the game-time event
// classes'.

#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/WorldServices.h"

class CNewsServices : public ITownNews, public ITraderNews, public IShipNews, public IWorldLetters {
 public:
  void Connect();
  void Disconnect();

  // The message book, for the towns, the traders and offices, and the convoys.
  void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) override;

  // ITownNews
  void AddChronicle(uint8_t type, CStadtHandle town, int32_t number) override;
  void SendRatsLetter(CStadtHandle town, const int32_t lost[4]) override;
  void CreateTownStateEvent(CStadtHandle town, uint32_t delay, uint8_t kind) override;
  void TriggerTraderEntersTown(CHaendlerHandle trader, CStadtHandle town) override;
  void OfferMissions(CHaendlerHandle trader, CStadtHandle town) override;
  int32_t InitLoanOffer(LoanOffer* offers, int32_t index, CStadtHandle town, int32_t previousAmount) override;
  int32_t InitLoanRequest(LoanOffer* offers, CStadtHandle town, bool large) override;

  // ITraderNews
  void SendLetter(uint8_t type, CHaendlerHandle trader, CStadtHandle town, int32_t number) override;
  void DeleteLetter(CLetterHandle letter) override;
  void PruneMailbox(CHaendlerHandle trader) override;
  void GetLoans(std::vector<STraderLoan>& out) const override;
  void ScheduleKontorBuilding(CKontorHandle office, uint8_t goods, uint8_t value, uint32_t due) override;

  // IShipNews
  void SendShipLostLetter(const SShipLostLetter& letter) override;
  void PublishTreasureFleet(CStadtHandle town) override;
  void PublishBuccaneerDeed(const SBuccaneerDeed& deed) override;

  // IWorldLetters
  void DailyStep() override;
};

CNewsServices& GetNewsServices();
