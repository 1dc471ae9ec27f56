import CanteenDesk

PosApp {}
